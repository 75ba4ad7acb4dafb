#pragma once

#include <compare>
#include <functional>
#include <vector>

// A place in the script: a line and a column within it, both from 0.
struct TextPoint
{
    int line = 0;
    int index = 0;
    auto operator<=>(const TextPoint&) const = default;
};

// A selection as the user made it: the anchor stays where it began, the caret moved. The
// caret stands before the anchor when the user selected upwards.
struct TextSelection
{
    TextPoint anchor;
    TextPoint caret;
    bool isEmpty() const { return anchor == caret; }
    bool operator==(const TextSelection&) const = default;
};

// One change of a single tab character.
struct TabEdit
{
    enum class Kind { Insert, Remove };
    Kind kind;
    TextPoint at; // where the tab goes in, or where the tab to remove stands
    bool operator==(const TabEdit&) const = default;
};

// The edits of one Tab or Shift+Tab in the order they apply, and the selection afterwards.
// Edits on different lines do not move one another's points.
struct IndentPlan
{
    std::vector<TabEdit> edits;
    TextSelection selection;
};

// Tab and Shift+Tab in the script editor.
//
// Without a selection Tab inserts a tab at the caret, and Shift+Tab deletes the tab just before
// the caret if there is one. With a selection every line from the selection's first to its last
// line gets a tab at its start (Tab) or loses the tab its starts with (Shift+Tab); the last line
// counts even when the selection ends at its very start. The selection then covers the same text
// as before, in the same direction: a tab inserted at the selection's start lies outside it.
class ScriptIndentRule
{
public:
    using IsTabAt = std::function<bool(TextPoint)>;

    static IndentPlan indent(const TextSelection& selection);
    static IndentPlan outdent(const TextSelection& selection, const IsTabAt& isTabAt);

private:
    static IndentPlan forEachSelectedLine(const TextSelection& selection, const IsTabAt& isTabAt, TabEdit::Kind kind);
    static TextPoint shifted(TextPoint point, const TabEdit& edit, bool isSelectionStart);
};
