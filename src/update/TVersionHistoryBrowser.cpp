#include "update/TVersionHistoryBrowser.h"

#include <QImage>
#include <QTextDocument>

TVersionHistoryBrowser::TVersionHistoryBrowser(QWidget* parent)
    : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

// Every answer must be a usable one: for a null resource QTextDocument reads a local file
// itself, and for an image that is no picture the image handler loads the image's address
// as a file name. An image is a single transparent pixel, anything else empty text.
QVariant TVersionHistoryBrowser::loadResource(int type, const QUrl&)
{
    if (type != QTextDocument::ImageResource)
        return QVariant(QByteArray());
    QImage blank(1, 1, QImage::Format_ARGB32);
    blank.fill(Qt::transparent);
    return blank;
}
