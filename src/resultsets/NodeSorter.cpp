#include "resultsets/NodeSorter.h"

#include "table/TVirtualTable.h"

#include <QString>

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

// One byte string per record in node order, in one arena, whose byte order
// (memcmp, a shorter prefix first) is the order of the records' values.
class ByteKeys
{
public:
    // keyOf(record, arena) appends the record's key to the arena.
    template <typename KeyOf>
    ByteKeys(const std::vector<int>& order, const CancelCheck& check, KeyOf keyOf)
    {
        m_offsets.reserve(order.size() + 1);
        m_offsets.push_back(0);
        for (int record : order) {
            if (m_offsets.size() % recordsPerCheck == 0)
                check();
            keyOf(record, m_arena);
            m_longest = std::max(m_longest, m_arena.size() - m_offsets.back());
            m_offsets.push_back(m_arena.size());
        }
    }

    std::size_t count() const { return m_offsets.size() - 1; }
    std::size_t longest() const { return m_longest; }
    std::string_view key(std::size_t position) const
    {
        return std::string_view(m_arena).substr(m_offsets[position], m_offsets[position + 1] - m_offsets[position]);
    }

private:
    std::string m_arena;
    std::vector<std::size_t> m_offsets;
    std::size_t m_longest = 0;
};

bool isAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The case-folded text as UTF-8: byte order of UTF-8 is code point order, so
// comparing the bytes compares the folded texts, ignoring case as the dialect's
// default collation does.
void appendFoldedText(std::string_view text, std::string& key)
{
    if (!isAscii(text)) {
        key.append(QString::fromUtf8(text.data(), qsizetype(text.size())).toCaseFolded().toStdString());
        return;
    }
    const std::size_t start = key.size();
    key.append(text);
    for (std::size_t i = start; i < key.size(); ++i) {
        if (key[i] >= 'A' && key[i] <= 'Z')
            key[i] = char(key[i] - 'A' + 'a');
    }
}

// A stored decimal text ([+-]digits[.digits]) as a key whose byte order is the
// numbers' order, exactly at any length: a sign byte, then the decimal exponent of
// the first significant digit and the significant digits, both inverted for
// negative numbers (which end with 0xFF, so that a longer magnitude sorts first).
void appendDecimalKey(std::string_view text, std::string& key)
{
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '-' || text.front() == '+'))
        text.remove_prefix(1);
    const std::size_t point = std::min(text.find('.'), text.size());
    std::string_view whole = text.substr(0, point);
    std::string_view fraction = point < text.size() ? text.substr(point + 1) : std::string_view();
    whole.remove_prefix(std::min(whole.find_first_not_of('0'), whole.size()));
    fraction.remove_suffix(fraction.size() - std::min(fraction.find_last_not_of('0') + 1, fraction.size()));
    std::string digits(whole);
    int exponent = int(whole.size());
    if (whole.empty()) {
        const std::size_t zeros = std::min(fraction.find_first_not_of('0'), fraction.size());
        exponent = -int(zeros);
        fraction.remove_prefix(zeros);
    }
    digits.append(fraction);
    digits.erase(std::min(digits.find_last_not_of('0') + 1, digits.size()));
    if (digits.empty()) {
        key.push_back('\x02');
        return;
    }
    const auto biased = std::uint16_t(exponent + 0x8000);
    const std::uint16_t ordered = negative ? std::uint16_t(0xFFFF - biased) : biased;
    key.push_back(negative ? '\x01' : '\x03');
    key.push_back(char(ordered >> 8));
    key.push_back(char(ordered & 0xFF));
    for (char digit : digits)
        key.push_back(negative ? char(0xFF - static_cast<unsigned char>(digit)) : digit);
    if (negative)
        key.push_back('\xFF');
}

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
std::vector<int> sortInlineKeys(const ByteKeys& keys, const std::vector<int>& order, bool descending,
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

template <typename KeyOf>
std::vector<int> sortByBytes(const std::vector<int>& order, bool descending, const CancelCheck& check, KeyOf keyOf)
{
    const ByteKeys keys(order, check, keyOf);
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

std::string_view viewOf(const QByteArray& bytes)
{
    return {bytes.constData(), std::size_t(bytes.size())};
}

// The records of order, none of them null, sorted by the field's values.
std::vector<int> sortValues(const dal::TVirtualTable& table, int field, const std::vector<int>& order,
                            bool descending, const CancelCheck& check)
{
    const dal::FieldDef& definition = table.fieldDef(field);
    if (definition.isIntegerField() || definition.isLargeIntField() || definition.isBooleanField()
        || definition.isDateTimeField())
        return sortByValue<qint64>(order, descending, check,
                                   [&](int record) { return table.asInteger(record, field); });
    if (definition.isFloatField())
        return sortByValue<double>(order, descending, check,
                                   [&](int record) { return orderableDouble(table.asFloat(record, field)); });
    if (definition.isFmtBcdField())
        return sortByBytes(order, descending, check, [&](int record, std::string& arena) {
            appendDecimalKey(viewOf(table.asBytes(record, field)), arena);
        });
    if (definition.isBinaryField() || (definition.isBlobField() && !definition.isMemoField()))
        return sortByBytes(order, descending, check, [&](int record, std::string& arena) {
            arena.append(viewOf(table.asBytes(record, field)));
        });
    return sortByBytes(order, descending, check, [&](int record, std::string& arena) {
        appendFoldedText(viewOf(table.asBytes(record, field)), arena);
    });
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

std::vector<int> NodeSorter::sorted(const dal::TVirtualTable& table, int field, const std::vector<int>& order,
                                    bool descending, const std::atomic<bool>* cancelled)
{
    const CancelCheck check(cancelled);
    std::vector<int> nulls;
    std::vector<int> values;
    values.reserve(order.size());
    for (int record : order)
        (table.isNull(record, field) ? nulls : values).push_back(record);
    std::vector<int> result = sortValues(table, field, values, descending, check);
    result.insert(descending ? result.end() : result.begin(), nulls.begin(), nulls.end());
    return result;
}
