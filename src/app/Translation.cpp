/*
 * Translates texts through gettext, binding the domain once on the first non-empty lookup. The
 * domain goes to share/locale beside the executable when an application object exists and that
 * folder is there, and its output is always set to UTF-8.
 */
#include "app/Translation.h"

#include <QCoreApplication>
#include <QDir>

#include <libintl.h>
#include <mutex>

namespace {

constexpr const char textDomain[] = "tessaly";

void bindCatalogue()
{
    if (QCoreApplication::instance()) {
        const QString installed = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../share/locale"));
        if (QDir(installed).exists())
            bindtextdomain(textDomain, QDir::cleanPath(installed).toLocal8Bit().constData());
    }
    bind_textdomain_codeset(textDomain, "UTF-8");
}

} // namespace

QString tr_(const char* text)
{
    // gettext answers the empty text with the catalogue's header.
    if (!text || !*text)
        return QString();
    static std::once_flag bound;
    std::call_once(bound, bindCatalogue);
    return QString::fromUtf8(dgettext(textDomain, text));
}
