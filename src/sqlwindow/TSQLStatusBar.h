#pragma once

#include <QFrame>

#include <array>

class QLabel;
class QProgressBar;
class QToolButton;

// The panels of a SQL window's status bar, left to right.
enum class StatusPanel : int {
    State,    // "Ready", "Executing..." or "Error"; fixed width
    FileName, // the script's file, shortened to fit; takes the rest of the width
    Engine,   // the engine and server version
    Account,  // host\user
    Encoding, // the script encoding ("Unicode", "Ascii", "UTF-8", "Windows-1252", ...); a click opens the encoding menu
    Elapsed,  // duration of the current or last run
    Rows,     // "Rows: %d" of the active result page
    Caret,    // "Ln %d, Col %d"
};

// The status bar of a SQL window: eight text panels. Panel 0 keeps its width, panels 2
// to 7 fit their texts and panel 1 takes what is left.
class TSQLStatusBar : public QFrame
{
    Q_OBJECT
public:
    static constexpr int PanelCount = 8;
    static constexpr int StatePanelWidth = 150;
    // Room each panel's border takes besides its width.
    static constexpr int PanelBorder = 4;
    using Widths = std::array<int, PanelCount>;

    explicit TSQLStatusBar(QWidget* parent = nullptr);

    void setPanelText(StatusPanel panel, const QString& text);
    QString panelText(StatusPanel panel) const;
    int panelWidth(StatusPanel panel) const;

    // The script's full file name (empty: none); panel 1 shows it shortened to its width.
    void setFileName(const QString& fileName);
    void refreshFileName();
    // Fits panels 2 to 7 to their texts and gives panel 1 the rest.
    void updateWidths();

    // A progress bar with a "Cancel" button over the file name panel, for long work of
    // the window; hidden again by hideProgress().
    void showProgress(qsizetype done, qsizetype total);
    void hideProgress();

    // Where the bar is too narrow for every panel, the file name panel shrinks to nothing
    // first, then panels give up their room in this order: the run's clock, its row count
    // and the caret position go last.
    static constexpr std::array<StatusPanel, 7> DropOrder{StatusPanel::Engine,  StatusPanel::Account,
                                                           StatusPanel::Encoding, StatusPanel::State,
                                                           StatusPanel::Caret,   StatusPanel::Rows,
                                                           StatusPanel::Elapsed};

    // Panel widths for the texts' widths: each fitted panel gets its text and a margin,
    // the last 8 pixels more; panel 1 gets the bar's width less the others and the borders,
    // and panels of DropOrder get 0 while panel 1 would get less than nothing.
    static Widths fittedWidths(const Widths& textWidths, int margin, int barWidth, int statePanelWidth);
    // The panel at x, adding up the widths from the left; the last panel past them all.
    static int panelAt(const Widths& widths, int x);

Q_SIGNALS:
    // The encoding panel was clicked (or activated by key) at that screen position.
    void encodingPanelClicked(const QPoint& globalPosition);
    // The progress's "Cancel" was pressed.
    void cancelRequested();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* label(StatusPanel panel) const { return m_panels[std::size_t(panel)]; }
    Widths currentWidths() const;
    void placeProgress();

    std::array<QLabel*, PanelCount> m_panels{};
    // Per panel: the name screen readers announce before its text; empty for panels
    // whose text speaks for itself.
    std::array<QString, PanelCount> m_panelNames{};
    QString m_fileName;
    int m_fileNameWidth = 0;
    QProgressBar* m_progress = nullptr;
    QToolButton* m_cancel = nullptr;
};
