#pragma once

#include <QObject>
#include <QString>

#include <vector>

// One named text of a text holder.
struct TqorTextHolderItem
{
    QString Title;
    QString Text; // lines separated by CR LF
};

using TqorTextHolderItems = std::vector<TqorTextHolderItem>;

// A list of named texts that a window keeps as fixed data (the object browser keeps its
// catalogue SQL here) and reads by title. Titles need not be unique.
class TqorTextHolder : public QObject
{
    Q_OBJECT
public:
    explicit TqorTextHolder(QObject* owner = nullptr);

    const TqorTextHolderItems& Items() const { return m_items; }
    // Copies the items; the holder keeps its own.
    void setItems(const TqorTextHolderItems& items) { m_items = items; }
    void add(const QString& title, const QString& text) { m_items.push_back({title, text}); }

    // The text of the first item whose title equals the given one once both are in lower
    // case (by the user's locale); empty when no item has it.
    QString TextByTitle(const QString& title) const;

private:
    TqorTextHolderItems m_items;
};
