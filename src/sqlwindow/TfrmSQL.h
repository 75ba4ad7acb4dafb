#pragma once

#include "connection/TSQLConnectionProperties.h"
#include "preferences/TFormLayout.h"

#include <QWidget>

class QAction;

// The working window for one open database, embedded in a tab of the main window.
class TfrmSQL : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmSQL(QWidget* parent = nullptr);
    ~TfrmSQL() override;

    // Sets the window up on its own connections; false after showing the error.
    bool Connect(const TSQLConnectionProperties& properties, QObject* mainWindow, int windowId);
    int WindowId() const { return m_windowId; }
    void ExecutionFinished();
    void ApplyEditorOptions();
    void ApplyLayout();
    TFormLayout GetLayout() const;
    QAction* actExecute() const { return m_actExecute; }

private:
    TSQLConnectionProperties m_properties;
    QObject* m_mainWindow = nullptr;
    int m_windowId = 0;
    QAction* m_actExecute = nullptr;
};
