#pragma once

#include <QDialog>

class HeaderBand;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;

// The dialog frame shared by the program's own dialogs: a drawn header band with
// an image and a header text, the heading, and a bottom row with copy-to-clipboard,
// OK and Cancel. Laid out at fixed positions; the width is fixed, subclasses may
// change the height with setClientHeight().
class TfrmBaseDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kClientWidth = 503;
    static constexpr int kClientHeight = 307;
    static constexpr int kHeaderHeight = 46;
    static constexpr int kBottomHeight = 61;

    explicit TfrmBaseDialog(QWidget* parent = nullptr);

    void DrawHeader();
    void SetHeaderText(const QString& text);
    QFont headerFont() const { return m_headerFont; }

protected:
    // What copy-to-clipboard puts on the clipboard: the heading, an empty line, the body.
    virtual QString bodyText() const;
    void setClientHeight(int height);

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    HeaderBand* pnlHeader = nullptr;
    QLabel* imgHeader = nullptr;
    QFrame* Shape1 = nullptr;
    QLabel* lblCaption = nullptr;
    QWidget* pnlBottom = nullptr;
    QToolButton* btnCopyToClipboard = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void createHeader();
    void createBody();
    void createBottomRow();
    void chooseHeaderFont();
    void layoutBands();
    void btnCopyToClipboardClick();

    QFont m_headerFont;
};
