#include "resultsets/NodeSorter.h"

#include "dal/TVirtualTable.h"

#include <QCollator>
#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

namespace resultsets {

namespace {

// A key and the node's position before the sort; the position breaks ties, so
// an unstable sort gives the stable result.
template <typename Key>
struct KeyedNode
{
    Key key;
    int position;
};

template <typename Key>
std::vector<int> sortByKeys(std::vector<KeyedNode<Key>>& nodes, const std::vector<int>& order, bool descending)
{
    if (descending) {
        std::sort(nodes.begin(), nodes.end(), [](const KeyedNode<Key>& a, const KeyedNode<Key>& b) {
            return b.key < a.key || (!(a.key < b.key) && a.position < b.position);
        });
    } else {
        std::sort(nodes.begin(), nodes.end(), [](const KeyedNode<Key>& a, const KeyedNode<Key>& b) {
            return a.key < b.key || (!(b.key < a.key) && a.position < b.position);
        });
    }
    std::vector<int> result;
    result.reserve(order.size());
    for (const KeyedNode<Key>& node : nodes)
        result.push_back(order[std::size_t(node.position)]);
    return result;
}

template <typename Key, typename KeyOf>
std::vector<int> sortByValue(const std::vector<int>& order, bool descending, KeyOf keyOf)
{
    std::vector<KeyedNode<Key>> nodes;
    nodes.reserve(order.size());
    for (std::size_t position = 0; position < order.size(); ++position)
        nodes.push_back({keyOf(order[position]), int(position)});
    return sortByKeys(nodes, order, descending);
}

double orderableDouble(double value)
{
    return std::isnan(value) ? -std::numeric_limits<double>::infinity() : value;
}

// Case-folded texts in one arena; the first four code units, packed, decide
// most comparisons without touching the arena.
struct FoldedText
{
    std::uint64_t prefix = 0;
    std::size_t offset = 0;
    std::size_t length = 0;
};

class FoldedTexts
{
public:
    explicit FoldedTexts(std::size_t count) { m_texts.reserve(count); }

    void add(const QString& text)
    {
        const QString folded = text.toCaseFolded();
        FoldedText entry;
        entry.offset = m_arena.size();
        entry.length = std::size_t(folded.size());
        for (qsizetype i = 0; i < 4; ++i) {
            const std::uint64_t unit = i < folded.size() ? folded.at(i).unicode() : 0;
            entry.prefix = (entry.prefix << 16) | unit;
        }
        m_arena.insert(m_arena.end(), folded.utf16(), folded.utf16() + folded.size());
        m_texts.push_back(entry);
    }

    int compare(std::size_t a, std::size_t b) const
    {
        const FoldedText& left = m_texts[a];
        const FoldedText& right = m_texts[b];
        if (left.prefix != right.prefix)
            return left.prefix < right.prefix ? -1 : 1;
        return view(left).compare(view(right));
    }

private:
    std::u16string_view view(const FoldedText& text) const
    {
        return std::u16string_view(m_arena.data() + text.offset, text.length);
    }

    std::vector<FoldedText> m_texts;
    std::vector<char16_t> m_arena;
};

// compare(a, b) is a three-way comparison of the keys at positions a and b.
template <typename Compare>
std::vector<int> sortPositions(const std::vector<int>& order, bool descending, Compare compare)
{
    std::vector<int> positions(order.size());
    for (std::size_t i = 0; i < positions.size(); ++i)
        positions[i] = int(i);
    std::sort(positions.begin(), positions.end(), [&](int a, int b) {
        int result = compare(std::size_t(a), std::size_t(b));
        if (descending)
            result = -result;
        return result < 0 || (result == 0 && a < b);
    });
    std::vector<int> result;
    result.reserve(order.size());
    for (int position : positions)
        result.push_back(order[std::size_t(position)]);
    return result;
}

std::vector<int> sortWideStrings(const dal::TVirtualTable& table, int field, const std::vector<int>& order,
                                 bool descending)
{
    FoldedTexts texts(order.size());
    for (int record : order)
        texts.add(table.asString(record, field));
    return sortPositions(order, descending, [&texts](std::size_t a, std::size_t b) { return texts.compare(a, b); });
}

std::vector<int> sortLocaleStrings(const dal::TVirtualTable& table, int field, const std::vector<int>& order,
                                   bool descending)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseSensitive);
    std::vector<QCollatorSortKey> keys;
    keys.reserve(order.size());
    for (int record : order)
        keys.push_back(collator.sortKey(table.asString(record, field)));
    return sortPositions(order, descending,
                         [&keys](std::size_t a, std::size_t b) { return keys[a].compare(keys[b]); });
}

qint64 nullDateTimeKey()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
}

} // namespace

bool NodeSorter::isSortable(const dal::FieldDef& field, GridKind kind)
{
    if (field.isStringField() || field.isIntegerField() || field.isFloatField() || field.isLargeIntField())
        return true;
    return kind == GridKind::Generic && field.isDateTimeField();
}

std::vector<int> NodeSorter::sorted(const dal::TVirtualTable& table, int field, const std::vector<int>& order,
                                    bool descending)
{
    const dal::FieldDef& definition = table.fieldDef(field);
    if (definition.isWideStringField())
        return sortWideStrings(table, field, order, descending);
    if (definition.isStringField())
        return sortLocaleStrings(table, field, order, descending);
    if (definition.isIntegerField() || definition.isLargeIntField())
        return sortByValue<qint64>(order, descending, [&](int record) { return table.asInteger(record, field); });
    if (definition.isFloatField())
        return sortByValue<double>(order, descending,
                                   [&](int record) { return orderableDouble(table.asFloat(record, field)); });
    if (definition.isDateTimeField()) {
        const qint64 nullKey = nullDateTimeKey();
        return sortByValue<qint64>(order, descending, [&](int record) {
            return table.isNull(record, field) ? nullKey : table.asDateTime(record, field).toMSecsSinceEpoch();
        });
    }
    return order;
}

} // namespace resultsets
