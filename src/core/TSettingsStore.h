#pragma once

#include "core/SettingsKeys.h"

#include <QString>

#include <memory>
#include <stdexcept>

class QSettings;

// Raised when the settings file cannot be written; the file on disk is then unchanged.
class TSettingsError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The INI settings file: UTF-8 text, values addressed by section and key. Strings are
// quoted and escaped as needed and read back exactly as written. Booleans are written
// "TRUE"/"FALSE" and read from TRUE/YES/Y and FALSE/NO/N in any letter case. A missing
// key, or a value that does not read as the asked type, gives the caller's default.
// Writes are kept until flush(), which replaces the file in one step (a temporary file
// renamed over it), so a failed write never damages the file already on disk. A file
// the store creates is readable and writable by the user alone; the mode of an existing
// file is kept.
// Used on the main thread only.
class TSettingsStore
{
public:
    explicit TSettingsStore(const QString& fileName);
    ~TSettingsStore();
    TSettingsStore(const TSettingsStore&) = delete;
    TSettingsStore& operator=(const TSettingsStore&) = delete;

    const QString& fileName() const { return m_fileName; }
    bool fileExists() const;

    QString readString(const QString& section, const QString& key, const QString& defaultValue) const;
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    bool readBoolean(const QString& section, const QString& key, bool defaultValue) const;

    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBoolean(const QString& section, const QString& key, bool value);

    QString read(const TStringSetting& setting) const;
    int read(const TIntegerSetting& setting) const;
    bool read(const TBooleanSetting& setting) const;
    void write(const TStringSetting& setting, const QString& value);
    void write(const TIntegerSetting& setting, int value);
    void write(const TBooleanSetting& setting, bool value);

    // Writes the file if anything changed; throws TSettingsError when it cannot. Values
    // written before a failed flush stay pending and are written by the next one.
    void flush();

private:
    void openSettings();

    QString m_fileName;
    std::unique_ptr<QSettings> m_settings;
};
