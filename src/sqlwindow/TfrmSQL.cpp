#include "TfrmSQL.h"

#include "app/TdmCommon.h"

#include <QAction>

TfrmSQL::TfrmSQL(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmSQL"));
    m_actExecute = new QAction(QStringLiteral("Execute script"), this);
    m_actExecute->setObjectName(QStringLiteral("actExecute"));
}

TfrmSQL::~TfrmSQL() = default;

bool TfrmSQL::Connect(const TSQLConnectionProperties& properties, QObject* mainWindow, int windowId)
{
    m_properties = properties;
    m_mainWindow = mainWindow;
    m_windowId = windowId;
    return true;
}

void TfrmSQL::ExecutionFinished()
{
}

void TfrmSQL::ApplyEditorOptions()
{
}

void TfrmSQL::ApplyLayout()
{
}

TFormLayout TfrmSQL::GetLayout() const
{
    return TdmCommon::instance()->layout();
}
