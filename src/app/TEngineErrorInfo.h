#pragma once

#include <QList>
#include <QString>

// One of the individual errors an engine error collects.
struct TEngineErrorItem
{
    int number = 0;
    QString message;
};

// What the program shows of an engine error: the error itself and, in the engine's
// order, the individual errors it collected.
struct TEngineErrorInfo
{
    int number = 0;
    QString message;
    int severity = 0; // severity class
    int state = 0;
    int line = 0;
    QList<TEngineErrorItem> errors;
};
