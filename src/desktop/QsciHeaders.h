#pragma once

// QScintilla's headers use the plain `slots` and `signals` keywords, which this program
// compiles without (QT_NO_KEYWORDS). Include QScintilla only through this header.
#define slots Q_SLOTS
#define signals Q_SIGNALS
#include <Qsci/qscicommandset.h>
#include <Qsci/qscilexercustom.h>
#include <Qsci/qsciscintilla.h>
#undef signals
#undef slots
