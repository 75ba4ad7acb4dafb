/*
 * Puts text on the clipboard both as Unicode text and as bytes in the locale's character set.
 */
#include "platform/ClipboardText.h"

#include "platform/AnsiCodec.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace Platform {

void copyTextWithAnsi(const QString& text)
{
    auto* data = new QMimeData;
    data->setText(text);
    data->setData(QStringLiteral("text/plain;charset=") + QString::fromLatin1(ansiCharset()), toAnsi(text));
    // The clipboard takes ownership of the mime data.
    QGuiApplication::clipboard()->setMimeData(data);
}

} // namespace Platform
