#pragma once

#include <QObject>
#include <QTimer>

class TfrmSQL;
class TRecoveryFolder;

// Keeps the recovery copy of one SQL window's script: a few seconds after a change of the
// script (its text, its file or its saved state) the window's snapshot goes to the recovery
// folder, which writes it off the user-interface thread. While the user types on, a copy
// is written every few seconds, not only when the typing stops. Owned by the window.
class TScriptRecovery : public QObject
{
    Q_OBJECT
public:
    static constexpr int WriteDelayMs = 3000;

    TScriptRecovery(TfrmSQL& window, TRecoveryFolder& folder);

    // Writes the copy now, without waiting for the delay.
    void writeNow();

private:
    void scheduleWrite();

    TfrmSQL& m_window;
    TRecoveryFolder& m_folder;
    QTimer m_delay;
};
