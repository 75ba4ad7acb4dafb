/*
 * Plans tab insertions and removals for indent and outdent without touching the text, returning
 * the edits and the selection to show afterwards. With no selection, one tab is inserted at the
 * caret or removed just before it. With a selection, each spanned line gets a tab edit at column
 * 0, and shifted moves the selection ends past each edit.
 */
#include "script/ScriptIndentRule.h"

#include <algorithm>

IndentPlan ScriptIndentRule::indent(const TextSelection& selection)
{
    if (selection.isEmpty()) {
        // The caret moves past the inserted tab, and the selection collapses there.
        const TextPoint after{selection.caret.line, selection.caret.index + 1};
        return {{{TabEdit::Kind::Insert, selection.caret}}, {after, after}};
    }
    return forEachSelectedLine(selection, {}, TabEdit::Kind::Insert);
}

IndentPlan ScriptIndentRule::outdent(const TextSelection& selection, const IsTabAt& isTabAt)
{
    if (!selection.isEmpty())
        return forEachSelectedLine(selection, isTabAt, TabEdit::Kind::Remove);
    const TextPoint caret = selection.caret;
    const TextPoint before{caret.line, caret.index - 1};
    // At column 0, or when no tab stands just before the caret, the plan has no edits and keeps
    // the selection.
    if (caret.index == 0 || !isTabAt(before))
        return {{}, selection};
    return {{{TabEdit::Kind::Remove, before}}, {before, before}};
}

IndentPlan ScriptIndentRule::forEachSelectedLine(const TextSelection& selection, const IsTabAt& isTabAt,
                                                 TabEdit::Kind kind)
{
    // Remembers the direction so that the rebuilt selection keeps its anchor on the same side.
    const bool anchorFirst = selection.anchor < selection.caret;
    TextPoint start = std::min(selection.anchor, selection.caret);
    TextPoint end = std::max(selection.anchor, selection.caret);
    IndentPlan plan;
    for (int line = start.line; line <= end.line; ++line) {
        const TabEdit edit{kind, {line, 0}};
        // Outdent skips lines that do not start with a tab. Indent edits every spanned line,
        // including a last line where the selection ends at column 0.
        if (kind == TabEdit::Kind::Remove && !isTabAt(edit.at))
            continue;
        plan.edits.push_back(edit);
    }
    for (const TabEdit& edit : plan.edits) {
        start = shifted(start, edit, true);
        end = shifted(end, edit, false);
    }
    plan.selection = anchorFirst ? TextSelection{start, end} : TextSelection{end, start};
    return plan;
}

// Where `point` stands after `edit`, keeping the selected text selected.
TextPoint ScriptIndentRule::shifted(TextPoint point, const TabEdit& edit, bool isSelectionStart)
{
    if (point.line != edit.at.line)
        return point;
    // A removal shifts only points after the tab; a point at the tab's column stays where it is.
    if (edit.kind == TabEdit::Kind::Remove)
        return point.index > edit.at.index ? TextPoint{point.line, point.index - 1} : point;
    // A point exactly at the insert position moves past the tab only when it is the selection
    // start, so the new tab lies outside the selection at either end: (2,0) to (4,0) becomes (2,1)
    // to (4,0).
    const bool tabBeforePoint = point.index > edit.at.index || (point.index == edit.at.index && isSelectionStart);
    return tabBeforePoint ? TextPoint{point.line, point.index + 1} : point;
}
