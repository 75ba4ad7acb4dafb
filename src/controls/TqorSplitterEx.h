#pragma once

#include <QColor>
#include <QSplitter>

// The splitter used between resizable areas: a standard QSplitter whose handles are
// painted flat in the splitter's colour with a short dotted grip in the middle.
// Handles are 5 pixels thick unless set otherwise.
class TqorSplitterEx : public QSplitter
{
    Q_OBJECT
public:
    static constexpr int kHandleThickness = 5;

    explicit TqorSplitterEx(QWidget* parent = nullptr);
    explicit TqorSplitterEx(Qt::Orientation orientation, QWidget* parent = nullptr);

    // The handles' colour: the palette's button colour unless set.
    QColor color() const;
    void setColor(const QColor& colour);

protected:
    QSplitterHandle* createHandle() override;

private:
    void repaintHandles();

    QColor m_colour;
};
