#include "update/TVersionHistoryBrowser.h"

TVersionHistoryBrowser::TVersionHistoryBrowser(QWidget* parent)
    : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

// A null answer would let QTextDocument read a local file itself; an empty one is final.
QVariant TVersionHistoryBrowser::loadResource(int, const QUrl&)
{
    return QVariant(QByteArray());
}
