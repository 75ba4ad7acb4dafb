/*
 * Finds a stored text by its title: the wanted title is lowered once and each item's title at its
 * comparison, both by the default locale.
 */
#include "controls/TqorTextHolder.h"

#include <QLocale>

TqorTextHolder::TqorTextHolder(QObject* owner) : QObject(owner)
{
}

QString TqorTextHolder::TextByTitle(const QString& title) const
{
    const QLocale locale;
    const QString wanted = locale.toLower(title);
    for (const TqorTextHolderItem& item : m_items) {
        if (locale.toLower(item.Title) == wanted)
            return item.Text;
    }
    return QString();
}
