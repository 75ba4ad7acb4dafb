#pragma once

#include <QIcon>

// The small pictures of the result view's header buttons, drawn for this program.
class ResultButtonIcons
{
public:
    static QIcon grid();
    static QIcon text();
    static QIcon displayAll();
};
