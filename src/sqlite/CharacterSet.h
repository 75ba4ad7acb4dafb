#pragma once

#include <QChar>
#include <QStringView>

#include <utility>
#include <vector>

namespace dal {

// The characters of a LIKE set "[...]" as written between its brackets, without a leading
// ^: single characters, and ranges a-z where a '-' stands between two of them. Membership
// takes logarithmic time however many characters the set lists.
class CharacterSet
{
public:
    explicit CharacterSet(QStringView members);

    bool contains(QChar c) const;

private:
    std::vector<std::pair<char16_t, char16_t>> m_ranges; // sorted, merged, each first <= second
};

} // namespace dal
