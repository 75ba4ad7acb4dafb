/*
 * Each instance pushes one wait cursor onto Qt's override-cursor stack and its destructor pops
 * one.
 */
#include "desktop/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace desktop {

WaitCursor::WaitCursor()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

WaitCursor::~WaitCursor()
{
    QGuiApplication::restoreOverrideCursor();
}

} // namespace desktop
