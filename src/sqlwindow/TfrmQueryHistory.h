#pragma once

#include "history/THistoryEntry.h"

#include <QDialog>

#include <exception>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTreeWidget;
class THistoryStore;

// "Query history": the runs of the history database, newest first, filtered as the user
// types (every word, the last as a prefix, full-text search) and by database file or all.
// Enter takes the chosen run's text into the editor, Shift+Enter runs it too; the caller
// reads chosenText() and runChosen() after the dialog closed with OK. A history that cannot
// be read shows an empty list with the reason.
class TfrmQueryHistory : public QDialog
{
    Q_OBJECT
public:
    // At most this many runs are listed; typing narrows them.
    static constexpr int ListLimit = 1000;

    // Lists the runs of currentDatabase first when it is given, else of all databases.
    TfrmQueryHistory(const QString& historyFile, const QString& currentDatabase, QWidget* owner = nullptr);
    ~TfrmQueryHistory() override;

    QString chosenText() const { return m_chosenText; }
    bool runChosen() const { return m_runChosen; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void layOutDialog();
    void openStore(const QString& historyFile);
    void showReadFailure(const std::exception& error);
    void fillDatabases(const QString& currentDatabase);
    void refreshList();
    void showChosenText();
    void choose(bool run);

    std::unique_ptr<THistoryStore> m_store;
    std::vector<THistoryEntry> m_entries;
    QString m_chosenText;
    bool m_runChosen = false;

    QLineEdit* edtHistorySearch;
    QComboBox* cbHistoryDatabase;
    QTreeWidget* grdHistory;
    QPlainTextEdit* mmHistoryText;
    QLabel* lblHistoryStatus;
};
