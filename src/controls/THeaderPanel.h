#pragma once

#include <QFrame>

class QLabel;
class QVBoxLayout;

// A framed panel with a caption band 32 pixels high across its top, written in a 12-point
// font, above the panel's content.
class THeaderPanel : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kHeaderHeight = 32;

    explicit THeaderPanel(QWidget* parent = nullptr);

    QString caption() const;
    void setCaption(const QString& caption);
    // Puts the widget below the caption band, filling the rest of the panel.
    void setContent(QWidget* content);

private:
    QLabel* m_caption;
    QVBoxLayout* m_layout;
};
