#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

// One form, two uses: with "Close" hidden it is the splash shown while the program
// starts (non-modal, it ignores clicks and keys); with "Close" it is the about box,
// shown modally and closed by any key or a click on the picture, the texts or Close.
class TfrmSplash : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kClientWidth = 561;
    static constexpr int kClientHeight = 346;

    explicit TfrmSplash(QWidget* parent = nullptr);

    void HideCloseButton();
    // Shows "Version " and the program's four-number version; any other version
    // text leaves the label as it is.
    void setVersionText(const QString& fileVersion);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createPicture();
    QLabel* createLink(const QString& objectName, const QString& text, const QString& address, int top);
    void watchChildren();
    void applySplashRule();
    void centreOnScreen();
    void closeOnUserAction();

    QLabel* imgSplash = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* TntLabel1 = nullptr;
    QLabel* lblHome = nullptr;
    QLabel* lblMakerHome = nullptr;
    QFrame* bvlMain = nullptr;
    QPushButton* btnClose = nullptr;
};
