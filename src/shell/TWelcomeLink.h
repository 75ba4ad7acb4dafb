#pragma once

#include <QWidget>

// A link of the welcome screen, drawn by us: black text normally, blue and underlined
// while the mouse is over it, framed by the focus rectangle while it has the keyboard
// focus, so that the mouse and the keyboard each show their own link. Click, Enter or
// Space activates it.
class TWelcomeLink : public QWidget
{
    Q_OBJECT
public:
    TWelcomeLink(const QString& text, QWidget* parent);

    QString text() const { return m_text; }
    bool isHovered() const { return m_hovered; }
    QSize sizeHint() const override { return QSize(537, 33); }

Q_SIGNALS:
    void activated();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString m_text;
    bool m_hovered = false;
};
