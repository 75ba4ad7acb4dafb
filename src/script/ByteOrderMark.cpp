/*
 * Keeps a fixed table of byte order marks and looks entries up either by a prefix of the input or
 * by encoding, then strips or prepends the mark around UnicodeText conversion. find and of both
 * return the first matching entry of marks(), so table order decides when several entries match.
 */
#include "script/ByteOrderMark.h"

#include <algorithm>

namespace {

// Returns a copy of the first element the predicate accepts, or nullopt when none does.
template <typename Marks, typename Predicate>
std::optional<typename Marks::value_type> firstOf(const Marks& marks, Predicate predicate)
{
    const auto found = std::find_if(marks.begin(), marks.end(), predicate);
    if (found == marks.end())
        return std::nullopt;
    return *found;
}

} // namespace

const std::array<ByteOrderMark, 5>& ByteOrderMark::marks()
{
    // A mark that starts another comes after it.
    static constexpr std::array<ByteOrderMark, 5> all = {
        ByteOrderMark(QByteArrayView("\xEF\xBB\xBF", 3), UnicodeText::Form::Utf8, ScriptEncoding::Utf8),
        ByteOrderMark(QByteArrayView("\xFF\xFE\x00\x00", 4), UnicodeText::Form::Utf32LE, ScriptEncoding::Utf32LE),
        ByteOrderMark(QByteArrayView("\x00\x00\xFE\xFF", 4), UnicodeText::Form::Utf32BE, ScriptEncoding::Utf32BE),
        ByteOrderMark(QByteArrayView("\xFF\xFE", 2), UnicodeText::Form::Utf16LE, ScriptEncoding::Unicode),
        ByteOrderMark(QByteArrayView("\xFE\xFF", 2), UnicodeText::Form::Utf16BE, ScriptEncoding::Utf16BE),
    };
    return all;
}

std::optional<ByteOrderMark> ByteOrderMark::find(QByteArrayView bytes)
{
    // For input starting FF FE 00 00, the UTF-32 LE entry comes before the UTF-16 LE entry, so it
    // is the one returned.
    return firstOf(marks(), [bytes](const ByteOrderMark& mark) { return bytes.startsWith(mark.m_bytes); });
}

std::optional<ByteOrderMark> ByteOrderMark::of(ScriptEncoding encoding)
{
    return firstOf(marks(), [encoding](const ByteOrderMark& mark) { return mark.m_encoding == encoding; });
}

QString ByteOrderMark::decode(QByteArrayView bytes) const
{
    // bytes is expected to start with this mark, because sliced drops the mark's length without
    // checking. That length is also passed on as the offset base for decode errors.
    return UnicodeText::decode(bytes.sliced(m_bytes.size()), m_form, m_bytes.size());
}

QByteArray ByteOrderMark::encode(QStringView text) const
{
    // The mark bytes are copied into a new array, and the encoded text is appended after them.
    return m_bytes.toByteArray() + UnicodeText::encode(text, m_form);
}
