/*
 * Writes one window's snapshot to the recovery folder a fixed delay after a change. Changes made
 * during that delay join the pending write.
 */
#include "sqlwindow/TScriptRecovery.h"

#include "history/TRecoveryFolder.h"
#include "sqlwindow/TfrmSQL.h"

TScriptRecovery::TScriptRecovery(TfrmSQL& window, TRecoveryFolder& folder)
    : QObject(&window), m_window(window), m_folder(folder)
{
    setObjectName(QStringLiteral("scriptRecovery"));
    m_delay.setSingleShot(true);
    m_delay.setInterval(WriteDelayMs);
    connect(&m_delay, &QTimer::timeout, this, &TScriptRecovery::writeNow);
    connect(&window, &TfrmSQL::scriptChanged, this, &TScriptRecovery::scheduleWrite);
}

void TScriptRecovery::scheduleWrite()
{
    // A running timer is left alone, because restarting it would postpone the copy for as long as
    // typing goes on.
    if (!m_delay.isActive())
        m_delay.start();
}

void TScriptRecovery::writeNow()
{
    m_delay.stop();
    m_folder.write(m_window.WindowId(), m_window.snapshot());
}
