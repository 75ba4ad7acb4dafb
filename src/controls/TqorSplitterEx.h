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

    // For a splitter of two panes: keeps pane `index` at `size` pixels as long as the
    // other pane keeps `otherWanted` pixels. When the splitter is too small for both, the
    // two give way in proportion to their sizes, and the kept pane grows back to `size`
    // as room returns. Dragging the handle keeps the size the user chose.
    void keepPaneSize(int index, int size, int otherWanted);
    // The size kept for the pane, whatever it shows just now; 0 while none is kept.
    int keptPaneSize() const { return m_keptSize; }
    // The size the kept pane gets out of `total` pixels.
    static int fittedPaneSize(int kept, int total, int otherWanted);

protected:
    QSplitterHandle* createHandle() override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void repaintHandles();
    void applyKeptSize();
    void keepDraggedSize();

    QColor m_colour;
    int m_keptIndex = -1;
    int m_keptSize = 0;
    int m_otherWanted = 0;
};
