/*
 * Splits a declared column type into its folded name and up to two integer arguments, or a max
 * marker.
 */
#include "engine/DeclaredType.h"

#include <QStringList>

namespace dal {

DeclaredType DeclaredType::parse(const QString& declared)
{
    DeclaredType type;
    const qsizetype open = declared.indexOf(QLatin1Char('('));
    type.name = declared.left(open < 0 ? declared.size() : open).simplified().toLower();
    if (open < 0)
        return type;
    const qsizetype close = declared.indexOf(QLatin1Char(')'), open);
    // Without a closing bracket the rest of the text is taken, so "numeric(18" still gives 18.
    const QStringList arguments = declared.mid(open + 1, close < 0 ? -1 : close - open - 1).split(QLatin1Char(','));
    const QString first = arguments.value(0).trimmed();
    if (first.compare(QLatin1String("max"), Qt::CaseInsensitive) == 0) {
        type.isMax = true;
        type.argumentCount = 1;
        return type;
    }
    bool ok = false;
    type.first = first.toInt(&ok);
    // A non-numeric first argument leaves argumentCount 0.
    if (!ok)
        return type;
    type.argumentCount = 1;
    if (arguments.size() > 1) {
        type.second = arguments.at(1).trimmed().toInt(&ok);
        // For "numeric(18,x)" the count stays 1 and second becomes 0.
        if (ok)
            type.argumentCount = 2;
    }
    return type;
}

} // namespace dal
