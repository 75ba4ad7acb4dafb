/*
 * Puts one QMimeData on the clipboard holding the Unicode text and its platform::toAnsi bytes, and
 * the clipboard takes ownership of it.
 */
#include "desktop/ClipboardText.h"

#include "platform/AnsiCodec.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace desktop {

void copyTextWithAnsi(const QString& text)
{
    auto* data = new QMimeData;
    data->setText(text);
    data->setData(QStringLiteral("text/plain;charset=") + QString::fromLatin1(platform::ansiCharset()), platform::toAnsi(text));
    QGuiApplication::clipboard()->setMimeData(data);
}

} // namespace desktop
