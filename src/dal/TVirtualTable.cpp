/*
 * Holds a list of field definitions in m_fields, where a field's index is its position in the
 * list. The per-field setters and fieldDef reach a definition through that index. open and close
 * only switch m_open. The row operations keep no rows: append gives -1, every field reads as null
 * with zero or empty values, sort and emptyTable do nothing, and copyFrom throws a DalError.
 */
#include "dal/TVirtualTable.h"

#include "dal/DalError.h"

namespace dal {

class TableColumn
{
};

TVirtualTable::TVirtualTable() = default;
TVirtualTable::~TVirtualTable() = default;

// Builds a definition from the three values and passes it to the other overload, so both overloads
// number fields the same way.
int TVirtualTable::addField(const QString& name, DataType type, int size)
{
    FieldDef definition;
    definition.name = name;
    definition.dataType = type;
    definition.size = size;
    return addField(definition);
}

int TVirtualTable::addField(const FieldDef& definition)
{
    m_fields.push_back(definition);
    // The index is the new definition's position: the first field added gets 0, the third gets 2.
    // clearFields starts the numbering again from 0.
    return int(m_fields.size()) - 1;
}

void TVirtualTable::clearFields() { m_fields.clear(); }
// field must be an index that addField returned since the last clearFields. std::vector's
// operator[] does no range check, and the setters below index the same way.
const FieldDef& TVirtualTable::fieldDef(int field) const { return m_fields[std::size_t(field)]; }
int TVirtualTable::fieldIndex(const QString&) const { return -1; }
void TVirtualTable::setFieldTag(int field, int tag) { m_fields[std::size_t(field)].tag = tag; }
void TVirtualTable::setFieldVisible(int field, bool visible) { m_fields[std::size_t(field)].visible = visible; }
void TVirtualTable::setFieldDisplayLabel(int field, const QString& label) { m_fields[std::size_t(field)].displayLabel = label; }
void TVirtualTable::open() { m_open = true; }
void TVirtualTable::close() { m_open = false; }
void TVirtualTable::emptyTable() {}
int TVirtualTable::append() { return -1; }
int TVirtualTable::appendRecord(const QVariantList&) { return -1; }
void TVirtualTable::setValue(int, int, const QVariant&) {}
void TVirtualTable::setNull(int, int) {}
void TVirtualTable::copyFrom(TMSQuery&) { throw DalError(QStringLiteral("not implemented yet")); }
void TVirtualTable::sort(const std::vector<SortKey>&) {}
void TVirtualTable::sortByFieldNames(const QString&) {}
bool TVirtualTable::isNull(int, int) const { return true; }
QVariant TVirtualTable::value(int, int) const { return {}; }
qint64 TVirtualTable::asInteger(int, int) const { return 0; }
double TVirtualTable::asFloat(int, int) const { return 0; }
bool TVirtualTable::asBoolean(int, int) const { return false; }
QString TVirtualTable::asString(int, int) const { return {}; }
QDateTime TVirtualTable::asDateTime(int, int) const { return {}; }
QByteArray TVirtualTable::asBytes(int, int) const { return {}; }
int TVirtualTable::dataSize(int, int) const { return 0; }
QString TVirtualTable::memoText(int, int) const { return {}; }
int TVirtualTable::memoLength(int, int) const { return 0; }
QString TVirtualTable::displayText(int, int) const { return {}; }
std::size_t TVirtualTable::memoryUsage() const { return 0; }
void TVirtualTable::requireNoRows() const {}

} // namespace dal
