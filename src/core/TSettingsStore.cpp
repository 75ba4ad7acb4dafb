/*
 * Reads and writes typed values in an INI file through one QSettings instance. The string, integer
 * and boolean read and write methods each turn a section and key into a QSettings path. Integers
 * and booleans are stored as text and parsed back, and the typed-setting overloads take the
 * section, key and default from a setting record. Writes stay in QSettings until flush syncs them,
 * and a failed sync is tried again on a fresh instance before TSettingsError is thrown.
 */
#include "core/TSettingsStore.h"

#include "core/Translation.h"
#include "platform/UserOnlyFile.h"

#include <QFileInfo>
#include <QSettings>
#include <QStringList>

#include <optional>

namespace {

// In INI format QSettings reads "Settings/FontSize" as the key FontSize of the [Settings] group.
QString keyPath(const QString& section, const QString& key)
{
    return section + QLatin1Char('/') + key;
}

// Surrounding blanks are ignored and the base is fixed at 10, so " 12 " gives 12, while "12px",
// "0x0C" or a number past the int range gives no value.
std::optional<int> parseInteger(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

std::optional<bool> parseBoolean(const QString& text)
{
    // Upper-casing first makes the words match in any letter case, so "yes" reads as true.
    const QString word = text.trimmed().toUpper();
    if (word == u"TRUE" || word == u"YES" || word == u"Y")
        return true;
    if (word == u"FALSE" || word == u"NO" || word == u"N")
        return false;
    return std::nullopt;
}

} // namespace

TSettingsStore::TSettingsStore(const QString& fileName) : m_fileName(fileName)
{
    openSettings();
}

TSettingsStore::~TSettingsStore() = default;

void TSettingsStore::openSettings()
{
    m_settings = std::make_unique<QSettings>(m_fileName, QSettings::IniFormat);
    // Atomic sync makes sync() write a temporary file and rename it over the old one, so a failed
    // write leaves the file on disk untouched.
    m_settings->setAtomicSyncRequired(true);
}

bool TSettingsStore::fileExists() const
{
    return QFileInfo(m_fileName).isFile();
}

QString TSettingsStore::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const QVariant value = m_settings->value(keyPath(section, key));
    if (!value.isValid())
        return defaultValue;
    // An unquoted value with commas, written by hand, comes back as a list.
    if (value.userType() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

int TSettingsStore::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    const QVariant value = m_settings->value(keyPath(section, key));
    // Only a plain string is parsed. A hand-written value with commas comes back as a list and so
    // gives the default.
    if (value.userType() != QMetaType::QString)
        return defaultValue;
    return parseInteger(value.toString()).value_or(defaultValue);
}

bool TSettingsStore::readBoolean(const QString& section, const QString& key, bool defaultValue) const
{
    const QVariant value = m_settings->value(keyPath(section, key));
    if (value.userType() != QMetaType::QString)
        return defaultValue;
    return parseBoolean(value.toString()).value_or(defaultValue);
}

void TSettingsStore::writeString(const QString& section, const QString& key, const QString& value)
{
    m_settings->setValue(keyPath(section, key), value);
}

void TSettingsStore::writeInteger(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

void TSettingsStore::writeBoolean(const QString& section, const QString& key, bool value)
{
    writeString(section, key, value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}

QString TSettingsStore::read(const TStringSetting& setting) const
{
    return readString(QString::fromLatin1(setting.section), QString::fromLatin1(setting.key),
                      QString::fromUtf8(setting.defaultValue));
}

int TSettingsStore::read(const TIntegerSetting& setting) const
{
    const int value = readInteger(QString::fromLatin1(setting.section), QString::fromLatin1(setting.key),
                                  setting.defaultValue);
    // A stored value outside the setting's minimum and maximum gives the default rather than the
    // nearest bound.
    return value >= setting.minimum && value <= setting.maximum ? value : setting.defaultValue;
}

bool TSettingsStore::read(const TBooleanSetting& setting) const
{
    return readBoolean(QString::fromLatin1(setting.section), QString::fromLatin1(setting.key), setting.defaultValue);
}

void TSettingsStore::write(const TStringSetting& setting, const QString& value)
{
    writeString(QString::fromLatin1(setting.section), QString::fromLatin1(setting.key), value);
}

void TSettingsStore::write(const TIntegerSetting& setting, int value)
{
    writeInteger(QString::fromLatin1(setting.section), QString::fromLatin1(setting.key), value);
}

void TSettingsStore::write(const TBooleanSetting& setting, bool value)
{
    writeBoolean(QString::fromLatin1(setting.section), QString::fromLatin1(setting.key), value);
}

void TSettingsStore::flush()
{
    const platform::UserOnlyFile userOnly(m_fileName);
    m_settings->sync();
    if (m_settings->status() == QSettings::NoError)
        return;
    // QSettings keeps the first error status for good, and reports a malformed file that it
    // read again while writing as a format error that hides the outcome of the write. A
    // fresh instance shares the cached values of the file: it has nothing to write when
    // the write went through, and tries the write once more when it did not.
    openSettings();
    // A second failure, on the fresh instance, means the write itself did not go through.
    m_settings->sync();
    if (m_settings->status() == QSettings::NoError)
        return;
    // Reopening once more before throwing gives the next flush a fresh status, so the earlier
    // error does not stick to it.
    openSettings();
    throw TSettingsError(tr_("The settings file %1 could not be written.").arg(m_fileName).toStdString());
}
