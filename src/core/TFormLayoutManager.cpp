#include "core/TFormLayoutManager.h"

#include "core/TdmCommon.h"

namespace {

QString keyOf(const TIntegerSetting& setting)
{
    return QString::fromLatin1(setting.key);
}

} // namespace

TFormLayoutManager::TFormLayoutManager(TdmCommon& settings) : m_settings(settings)
{
}

void TFormLayoutManager::Load()
{
    const auto read = [this](const TIntegerSetting& setting) {
        return m_settings.ReadLayoutValue(keyOf(setting), setting.defaultValue);
    };
    m_layout.ErrorsPanelHeight = read(SettingsKeys::EditorHeight01);
    m_layout.ColumnsPanelWidth = read(SettingsKeys::ResultsDataWidth01);
    m_layout.ObjectListWidth = read(SettingsKeys::ObjectBrowserWidth01);
}

void TFormLayoutManager::Save()
{
    m_settings.WriteLayoutValue(keyOf(SettingsKeys::EditorHeight01), m_layout.ErrorsPanelHeight);
    m_settings.WriteLayoutValue(keyOf(SettingsKeys::ResultsDataWidth01), m_layout.ColumnsPanelWidth);
    m_settings.WriteLayoutValue(keyOf(SettingsKeys::ObjectBrowserWidth01), m_layout.ObjectListWidth);
    m_settings.FlushSettings();
}
