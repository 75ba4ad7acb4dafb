#include "TestFixtures.h"

#include <QFile>
#include <QHeaderView>
#include <QTableView>
#include <QTest>

namespace fixtures {

TSQLConnectionProperties connection(const QString& file, int timeout, int size, int escalation, TCompactVersion version)
{
    TSQLConnectionProperties properties;
    properties.DatabaseFile = file;
    properties.CommandTimeout = timeout;
    properties.MaxDatabaseSize = size;
    properties.LockEscalation = escalation;
    properties.CompactVersion = version;
    return properties;
}

dal::FieldDef field(const QString& name, dal::DataType type, int size, int precision)
{
    dal::FieldDef definition;
    definition.name = name;
    definition.dataType = type;
    definition.size = size;
    definition.precision = precision;
    return definition;
}

QStringList columnTexts(const QTableView& grid, int column)
{
    QStringList texts;
    for (int row = 0; row < grid.model()->rowCount(); ++row)
        texts << grid.model()->index(row, column).data().toString();
    return texts;
}

void clickHeader(QTableView& grid, int column)
{
    QHeaderView* header = grid.horizontalHeader();
    const QPoint point(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, point);
}

QByteArray fileBytes(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool SettingsFolder::writeSettingsFile(const QByteArray& bytes) const
{
    QFile file(settingsFile());
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace fixtures
