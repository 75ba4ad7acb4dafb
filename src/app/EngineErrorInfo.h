#pragma once

#include <QList>
#include <QString>

// One error of an engine error's collection.
struct EngineErrorItem
{
    int number = 0;
    QString message;
};

// What the message box shows of an engine error: the engine's severity class,
// state and line of the failing command, and its individual errors in the
// engine's order.
struct EngineErrorInfo
{
    int number = 0;
    QString message;
    int severityClass = 0; // 0..255
    int state = 0;         // 0..255
    int line = 0;          // 0..65535
    QList<EngineErrorItem> errors;
};
