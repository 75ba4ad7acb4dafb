/*
 * Copies the four pane sizes between the settings store and the layout record. Load reads each
 * integer key into m_layout, and Save writes all four back and flushes the file.
 */
#include "core/TFormLayoutManager.h"

#include "core/TSettingsStore.h"

TFormLayoutManager::TFormLayoutManager(TSettingsStore& settings) : m_settings(settings)
{
}

// The layout keys take any whole number.
void TFormLayoutManager::Load()
{
    m_layout.ErrorsPanelHeight = m_settings.read(SettingsKeys::EditorHeight01);
    m_layout.ColumnsPanelWidth = m_settings.read(SettingsKeys::ResultsDataWidth01);
    m_layout.ObjectListWidth = m_settings.read(SettingsKeys::ObjectBrowserWidth01);
    m_layout.ResultsBelowHeight = m_settings.read(SettingsKeys::ResultsBelowHeight01);
}

void TFormLayoutManager::Save()
{
    m_settings.write(SettingsKeys::EditorHeight01, m_layout.ErrorsPanelHeight);
    m_settings.write(SettingsKeys::ResultsDataWidth01, m_layout.ColumnsPanelWidth);
    m_settings.write(SettingsKeys::ObjectBrowserWidth01, m_layout.ObjectListWidth);
    m_settings.write(SettingsKeys::ResultsBelowHeight01, m_layout.ResultsBelowHeight);
    // Flushing inside Save puts the sizes on disk at once; if the flush throws, m_layout keeps its
    // values.
    m_settings.flush();
}
