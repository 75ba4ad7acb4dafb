/*
 * Looks texts up in the gettext catalogue of one text domain, and fills the "%d" placeholders of
 * translated formats with numbers.
 */
#include "core/Translation.h"

#include <QDir>
#include <QFileInfo>

#include <libintl.h>

namespace {

constexpr const char textDomain[] = "tessaly";

QString installedCatalogueFolder()
{
    // /proc/self/exe resolves to the running executable, so the default folder is ../share/locale
    // beside the executable's folder.
    const QString programFolder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    return QDir::cleanPath(QDir(programFolder).filePath(QStringLiteral("../share/locale")));
}

} // namespace

void bindTranslationDomain(const QString& catalogueFolder)
{
    const QString folder = catalogueFolder.isEmpty() ? installedCatalogueFolder() : catalogueFolder;
    if (QDir(folder).exists())
        bindtextdomain(textDomain, QFile::encodeName(folder).constData());
    // The codeset is set even when no folder is bound, so catalogue texts come back as UTF-8 for
    // fromUtf8.
    bind_textdomain_codeset(textDomain, "UTF-8");
}

QString tr_(const char* text)
{
    // gettext answers the empty text with the catalogue's header.
    if (!text || !*text)
        return QString();
    return QString::fromUtf8(dgettext(textDomain, text));
}

QString trNumbers(const char* format, std::initializer_list<qint64> numbers)
{
    const QString pattern = tr_(format);
    QString text;
    text.reserve(pattern.size() + 16);
    auto number = numbers.begin();
    // "%d of %d" with {3, 7} gives "3 of 7". A "%d" past the last number stays as written, and
    // unused numbers are dropped.
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern.at(i) == QLatin1Char('%') && i + 1 < pattern.size() && pattern.at(i + 1) == QLatin1Char('d')
            && number != numbers.end()) {
            text += QString::number(*number++);
            ++i;
        } else {
            text += pattern.at(i);
        }
    }
    return text;
}
