#pragma once

#include "core/TFormLayout.h"

class TSettingsStore;

// The pane sizes that new SQL windows and new result pages start with. Loaded from the
// settings when the shared data module is created; replaced and saved only by "Save
// current layout", so windows that exist keep their own sizes. The settings store outlives
// the manager. Main thread only.
class TFormLayoutManager
{
public:
    explicit TFormLayoutManager(TSettingsStore& settings);

    // Each size from its key; a missing value or one that is not a whole number gives the
    // key's default.
    void Load();
    // Writes the three keys and flushes the settings file; throws TSettingsError when the
    // file cannot be written (the current layout stays as it is).
    void Save();

    const TFormLayout& layout() const { return m_layout; }
    void setLayout(const TFormLayout& layout) { m_layout = layout; }

private:
    TSettingsStore& m_settings;
    TFormLayout m_layout;
};
