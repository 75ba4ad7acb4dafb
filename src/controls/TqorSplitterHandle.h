#pragma once

#include <QList>
#include <QSplitterHandle>

class TqorSplitterEx;

// A handle of TqorSplitterEx: its colour, and across the middle of its long side
// a grip of grey 3x3 squares, each lit white at its first pixel, 6 pixels apart.
class TqorSplitterHandle : public QSplitterHandle
{
    Q_OBJECT
public:
    static constexpr int kGripLength = 80;
    static constexpr int kGripStep = 6;
    static constexpr int kSquareSize = 3;

    TqorSplitterHandle(Qt::Orientation orientation, TqorSplitterEx* parent);

    // Where the grip's squares start along a handle `length` pixels long.
    static QList<int> gripSquareStarts(int length);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TqorSplitterEx* m_splitter;
};
