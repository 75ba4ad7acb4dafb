/*
 * Maps each DataType to the exact spelling of its enumerator, an English name for diagnostics and
 * tests; no name is translated.
 */
#include "engine/DataType.h"

namespace dal {

QString dataTypeName(DataType type)
{
    // The switch covers every enumerator and has no default case, so a compiler that warns on
    // unhandled enum values flags any new DataType left out here.
    switch (type) {
    case DataType::Unknown: return QStringLiteral("Unknown");
    case DataType::String: return QStringLiteral("String");
    case DataType::WideString: return QStringLiteral("WideString");
    case DataType::Guid: return QStringLiteral("Guid");
    case DataType::SmallInt: return QStringLiteral("SmallInt");
    case DataType::Integer: return QStringLiteral("Integer");
    case DataType::Word: return QStringLiteral("Word");
    case DataType::LargeInt: return QStringLiteral("LargeInt");
    case DataType::AutoInc: return QStringLiteral("AutoInc");
    case DataType::Boolean: return QStringLiteral("Boolean");
    case DataType::Float: return QStringLiteral("Float");
    case DataType::Currency: return QStringLiteral("Currency");
    case DataType::Bcd: return QStringLiteral("Bcd");
    case DataType::FmtBcd: return QStringLiteral("FmtBcd");
    case DataType::Date: return QStringLiteral("Date");
    case DataType::Time: return QStringLiteral("Time");
    case DataType::DateTime: return QStringLiteral("DateTime");
    case DataType::TimeStamp: return QStringLiteral("TimeStamp");
    case DataType::Bytes: return QStringLiteral("Bytes");
    case DataType::VarBytes: return QStringLiteral("VarBytes");
    case DataType::Blob: return QStringLiteral("Blob");
    case DataType::Memo: return QStringLiteral("Memo");
    case DataType::WideMemo: return QStringLiteral("WideMemo");
    case DataType::FmtMemo: return QStringLiteral("FmtMemo");
    case DataType::Graphic: return QStringLiteral("Graphic");
    case DataType::Variant: return QStringLiteral("Variant");
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer; it falls
    // back to the Unknown name.
    return QStringLiteral("Unknown");
}

} // namespace dal
