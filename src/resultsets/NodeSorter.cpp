#include "resultsets/NodeSorter.h"

#include "table/TVirtualTable.h"

#include <QCollator>
#include <QDateTime>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace {

// Stops a sort that is no longer wanted: checked while keys are taken and on
// every comparison, which costs one load of a flag that stays in the cache.
class CancelCheck
{
public:
    explicit CancelCheck(const std::atomic<bool>* cancelled) : m_cancelled(cancelled) {}
    void operator()() const
    {
        if (m_cancelled && m_cancelled->load(std::memory_order_relaxed))
            throw NodeSorter::Cancelled();
    }

private:
    const std::atomic<bool>* m_cancelled;
};

// A key and the node's position before the sort; the position breaks ties, so
// an unstable sort gives the stable result.
template <typename Key>
struct KeyedNode
{
    Key key;
    int position;
};

template <typename Key>
std::vector<int> sortByKeys(std::vector<KeyedNode<Key>>& nodes, const std::vector<int>& order, bool descending,
                            const CancelCheck& check)
{
    if (descending) {
        std::sort(nodes.begin(), nodes.end(), [&check](const KeyedNode<Key>& a, const KeyedNode<Key>& b) {
            check();
            return b.key < a.key || (!(a.key < b.key) && a.position < b.position);
        });
    } else {
        std::sort(nodes.begin(), nodes.end(), [&check](const KeyedNode<Key>& a, const KeyedNode<Key>& b) {
            check();
            return a.key < b.key || (!(b.key < a.key) && a.position < b.position);
        });
    }
    std::vector<int> result;
    result.reserve(order.size());
    for (const KeyedNode<Key>& node : nodes)
        result.push_back(order[std::size_t(node.position)]);
    return result;
}

// Keys are taken in steps of this many records between two cancel checks.
constexpr std::size_t recordsPerCheck = 4096;

template <typename Key, typename KeyOf>
std::vector<int> sortByValue(const std::vector<int>& order, bool descending, const CancelCheck& check, KeyOf keyOf)
{
    std::vector<KeyedNode<Key>> nodes;
    nodes.reserve(order.size());
    for (std::size_t position = 0; position < order.size(); ++position) {
        if (position % recordsPerCheck == 0)
            check();
        nodes.push_back({keyOf(order[position]), int(position)});
    }
    return sortByKeys(nodes, order, descending, check);
}

double orderableDouble(double value)
{
    return std::isnan(value) ? -std::numeric_limits<double>::infinity() : value;
}

// The case-folded texts of the records in node order, as UTF-8 in one arena.
// Byte order of UTF-8 is code point order, so comparing the bytes compares the
// folded texts.
class FoldedKeys
{
public:
    FoldedKeys(const dal::TVirtualTable& table, int field, const std::vector<int>& order, const CancelCheck& check)
    {
        m_offsets.reserve(order.size() + 1);
        m_offsets.push_back(0);
        for (int record : order) {
            if (m_offsets.size() % recordsPerCheck == 0)
                check();
            QByteArray text = table.asBytes(record, field);
            if (isAscii(text))
                foldAscii(text);
            else
                text = QString::fromUtf8(text).toCaseFolded().toUtf8();
            m_arena.append(text.constData(), std::size_t(text.size()));
            m_offsets.push_back(m_arena.size());
            m_longest = std::max(m_longest, std::size_t(text.size()));
        }
    }

    std::size_t count() const { return m_offsets.size() - 1; }
    std::size_t longest() const { return m_longest; }
    std::string_view key(std::size_t position) const
    {
        return std::string_view(m_arena).substr(m_offsets[position], m_offsets[position + 1] - m_offsets[position]);
    }

private:
    static bool isAscii(const QByteArray& text)
    {
        return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    }

    static void foldAscii(QByteArray& text)
    {
        for (char& c : text) {
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        }
    }

    std::string m_arena;
    std::vector<std::size_t> m_offsets;
    std::size_t m_longest = 0;
};

// A key of at most Size bytes, zero-padded, kept inline so that sorting
// touches no other memory.
template <std::size_t Size>
struct InlineKey
{
    std::array<char, Size> bytes;
    std::uint32_t length;
    std::int32_t position;
};

template <std::size_t Size>
std::vector<int> sortInlineKeys(const FoldedKeys& keys, const std::vector<int>& order, bool descending,
                                const CancelCheck& check)
{
    std::vector<InlineKey<Size>> nodes(keys.count());
    for (std::size_t position = 0; position < nodes.size(); ++position) {
        const std::string_view key = keys.key(position);
        InlineKey<Size>& node = nodes[position];
        node.bytes.fill(0);
        std::memcpy(node.bytes.data(), key.data(), key.size());
        node.length = std::uint32_t(key.size());
        node.position = std::int32_t(position);
    }
    std::sort(nodes.begin(), nodes.end(), [descending, &check](const InlineKey<Size>& a, const InlineKey<Size>& b) {
        check();
        int result = std::memcmp(a.bytes.data(), b.bytes.data(), Size);
        if (result == 0)
            result = a.length < b.length ? -1 : (a.length > b.length ? 1 : 0);
        if (descending)
            result = -result;
        return result < 0 || (result == 0 && a.position < b.position);
    });
    std::vector<int> result;
    result.reserve(order.size());
    for (const InlineKey<Size>& node : nodes)
        result.push_back(order[std::size_t(node.position)]);
    return result;
}

// compare(a, b) is a three-way comparison of the keys at positions a and b.
template <typename Compare>
std::vector<int> sortPositions(const std::vector<int>& order, bool descending, const CancelCheck& check,
                               Compare compare)
{
    std::vector<int> positions(order.size());
    for (std::size_t i = 0; i < positions.size(); ++i)
        positions[i] = int(i);
    std::sort(positions.begin(), positions.end(), [&](int a, int b) {
        check();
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
                                 bool descending, const CancelCheck& check)
{
    const FoldedKeys keys(table, field, order, check);
    if (keys.longest() <= 16)
        return sortInlineKeys<16>(keys, order, descending, check);
    if (keys.longest() <= 32)
        return sortInlineKeys<32>(keys, order, descending, check);
    if (keys.longest() <= 64)
        return sortInlineKeys<64>(keys, order, descending, check);
    if (keys.longest() <= 128)
        return sortInlineKeys<128>(keys, order, descending, check);
    return sortPositions(order, descending, check,
                         [&keys](std::size_t a, std::size_t b) { return keys.key(a).compare(keys.key(b)); });
}

std::vector<int> sortLocaleStrings(const dal::TVirtualTable& table, int field, const std::vector<int>& order,
                                   bool descending, const CancelCheck& check)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseSensitive);
    std::vector<QCollatorSortKey> keys;
    keys.reserve(order.size());
    for (int record : order) {
        if (keys.size() % recordsPerCheck == 0)
            check();
        keys.push_back(collator.sortKey(table.asString(record, field)));
    }
    return sortPositions(order, descending, check,
                         [&keys](std::size_t a, std::size_t b) { return keys[a].compare(keys[b]); });
}

qint64 nullDateTimeKey()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
}

} // namespace

void NodeSorter::applyHeaderClick(int clicked, int& column, bool& descending)
{
    if (clicked == column) {
        descending = !descending;
    } else {
        column = clicked;
        descending = false;
    }
}

bool NodeSorter::isSortable(const dal::FieldDef& field, GridKind kind)
{
    if (field.isStringField() || field.isIntegerField() || field.isFloatField() || field.isLargeIntField())
        return true;
    return kind == GridKind::Generic && field.isDateTimeField();
}

std::vector<int> NodeSorter::sorted(const dal::TVirtualTable& table, int field, const std::vector<int>& order,
                                    bool descending, const std::atomic<bool>* cancelled)
{
    const CancelCheck check(cancelled);
    const dal::FieldDef& definition = table.fieldDef(field);
    if (definition.isWideStringField())
        return sortWideStrings(table, field, order, descending, check);
    if (definition.isStringField())
        return sortLocaleStrings(table, field, order, descending, check);
    if (definition.isIntegerField() || definition.isLargeIntField())
        return sortByValue<qint64>(order, descending, check,
                                   [&](int record) { return table.asInteger(record, field); });
    if (definition.isFloatField())
        return sortByValue<double>(order, descending, check,
                                   [&](int record) { return orderableDouble(table.asFloat(record, field)); });
    if (definition.isDateTimeField()) {
        const qint64 nullKey = nullDateTimeKey();
        return sortByValue<qint64>(order, descending, check, [&](int record) {
            return table.isNull(record, field) ? nullKey : table.asDateTime(record, field).toMSecsSinceEpoch();
        });
    }
    return order;
}
