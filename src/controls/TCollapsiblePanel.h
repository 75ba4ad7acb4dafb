#pragma once

#include <QWidget>

class QToolButton;

// A panel with a caption header above a body. A click on the header, or Space on it when it
// has the focus, folds the panel to its header and unfolds it again; the panel never folds
// by itself. The header is drawn as a light blue gradient.
class TCollapsiblePanel : public QWidget
{
    Q_OBJECT
public:
    explicit TCollapsiblePanel(QWidget* parent = nullptr);

    void setCaption(const QString& caption);
    QString caption() const;
    int headerHeight() const { return m_headerHeight; }
    void setHeaderHeight(int height);
    // The widget that holds the panel's controls, inside the panel's inner margins.
    QWidget* body() const { return m_body; }
    QToolButton* headerButton() const { return m_header; }

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);

Q_SIGNALS:
    // The user folded (false) or unfolded (true) the panel.
    void expandedChanged(bool expanded);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void headerClicked();
    void placeChildren();

    QToolButton* m_header;
    QWidget* m_body;
    int m_headerHeight = 24;
    bool m_expanded = true;
};
