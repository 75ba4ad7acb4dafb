#pragma once

#include <QWidget>

// A panel with a caption header 22 pixels high, drawn with a button-face
// gradient and a small caption font, above a body that holds the panel's
// controls. Controls placed on the panel itself with y inside the header
// appear in the header (the result buttons do so). The user cannot collapse it.
class CaptionPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int headerHeight = 22;

    explicit CaptionPanel(QWidget* parent = nullptr);

    void setCaption(const QString& caption);
    const QString& caption() const { return m_caption; }
    QWidget* body() const { return m_body; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_caption;
    QFont m_captionFont;
    QWidget* m_body;
};
