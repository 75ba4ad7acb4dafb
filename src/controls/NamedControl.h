#pragma once

#include <QString>

// Gives a control the object name that tests and tools find it by, and returns it, so that
// a window can create, name and place a control in one expression.
template <typename Control>
Control* named(Control* control, const char* name)
{
    control->setObjectName(QLatin1String(name));
    return control;
}
