/*
 * Builds the query history dialog, then fills its list from THistoryStore again on every change of
 * the search text or the database. m_entries and the list's top-level items are kept in the same
 * order, so a row's index is also its entry's index for the text pane and for choose(). Read
 * failures from the store never escape: they leave the list empty and put the reason into the
 * status label.
 */
#include "sqlwindow/TfrmQueryHistory.h"

#include "controls/DisplayAdaptation.h"
#include "controls/NamedControl.h"
#include "core/EngineErrorText.h"
#include "core/Translation.h"
#include "history/THistoryStore.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

enum Column { ColStarted, ColDuration, ColRows, ColOutcome, ColDatabase, ColText };

// Lists a run's row counts, for example {12, 0} gives "12, 0"; a run without results gives an
// empty text.
QString rowsText(const QList<qint64>& rows)
{
    QStringList counts;
    for (const qint64 count : rows)
        counts << QString::number(count);
    return counts.join(QStringLiteral(", "));
}

QString firstLine(const QString& text)
{
    // Leading blank lines are skipped, so "\r\nSELECT 1\nFROM t" gives "SELECT 1".
    return text.section(QRegularExpression(QStringLiteral("[\\r\\n]")), 0, 0, QString::SectionSkipEmpty).trimmed();
}

QTreeWidgetItem* itemOf(const THistoryEntry& entry)
{
    auto* item = new QTreeWidgetItem;
    item->setText(ColStarted, entry.startedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    // Milliseconds shown as seconds with three decimals: 1234 gives "1.234".
    item->setText(ColDuration, QString::number(double(entry.durationMs) / 1000.0, 'f', 3));
    item->setText(ColRows, rowsText(entry.resultRows));
    // A failed run shows its error line in place of OK.
    item->setText(ColOutcome, entry.failed ? entry.errorLine : tr_("OK"));
    item->setText(ColDatabase, entry.databaseFile);
    item->setText(ColText, firstLine(entry.text));
    return item;
}

} // namespace

TfrmQueryHistory::TfrmQueryHistory(const QString& historyFile, const QString& currentDatabase, QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmQueryHistory"));
    setWindowTitle(QStringLiteral("Query history"));
    createControls();
    layOutDialog();
    resize(860, 520);
    // Connected before the first refreshList(), so the first row's text already shows when the
    // dialog opens.
    connect(grdHistory, &QTreeWidget::currentItemChanged, this, &TfrmQueryHistory::showChosenText);
    openStore(historyFile);
    fillDatabases(currentDatabase);
    refreshList();

    // The filters are connected only after the combo box was filled and the list loaded. Otherwise
    // setCurrentIndex() in fillDatabases() would trigger an extra refresh.
    connect(edtHistorySearch, &QLineEdit::textChanged, this, &TfrmQueryHistory::refreshList);
    connect(cbHistoryDatabase, &QComboBox::currentIndexChanged, this, &TfrmQueryHistory::refreshList);
    // Double-click or activation takes the text into the editor without running it.
    connect(grdHistory, &QTreeWidget::itemActivated, this, [this] { choose(false); });
    edtHistorySearch->installEventFilter(this);
    grdHistory->installEventFilter(this);
    AdaptFonts(this);
}

TfrmQueryHistory::~TfrmQueryHistory() = default;

void TfrmQueryHistory::createControls()
{
    edtHistorySearch = named(new QLineEdit(this), "edtHistorySearch");
    edtHistorySearch->setPlaceholderText(tr_("Search the run texts"));
    edtHistorySearch->setClearButtonEnabled(true);
    cbHistoryDatabase = named(new QComboBox(this), "cbHistoryDatabase");
    cbHistoryDatabase->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbHistoryDatabase->setMinimumContentsLength(24);
    grdHistory = named(new QTreeWidget(this), "grdHistory");
    grdHistory->setRootIsDecorated(false);
    grdHistory->setUniformRowHeights(true);
    grdHistory->setAllColumnsShowFocus(true);
    grdHistory->setHeaderLabels({tr_("Started"), tr_("Seconds"), tr_("Rows"), tr_("Outcome"), tr_("Database"),
                                 tr_("Text")});
    grdHistory->setAccessibleName(tr_("Runs"));
    // The short columns show their values whole; the texts get the room that is left.
    for (const int column : {ColStarted, ColDuration, ColRows})
        grdHistory->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    mmHistoryText = named(new QPlainTextEdit(this), "mmHistoryText");
    mmHistoryText->setReadOnly(true);
    mmHistoryText->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmHistoryText->setFont(QFont(QStringLiteral("Courier New"), 10));
    mmHistoryText->setAccessibleName(tr_("Text of the run"));
    lblHistoryStatus = named(new QLabel(this), "lblHistoryStatus");
}

void TfrmQueryHistory::layOutDialog()
{
    auto* searchLabel = new QLabel(tr_("&Search"), this);
    searchLabel->setBuddy(edtHistorySearch);
    auto* databaseLabel = new QLabel(tr_("&Database"), this);
    databaseLabel->setBuddy(cbHistoryDatabase);
    auto* filters = new QHBoxLayout;
    filters->addWidget(searchLabel);
    filters->addWidget(edtHistorySearch, 1);
    filters->addWidget(databaseLabel);
    filters->addWidget(cbHistoryDatabase);

    auto* panes = new QSplitter(Qt::Vertical, this);
    panes->addWidget(grdHistory);
    panes->addWidget(mmHistoryText);
    panes->setStretchFactor(0, 3);
    panes->setStretchFactor(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(panes, 1);
    layout->addWidget(lblHistoryStatus);
    setTabOrder(edtHistorySearch, cbHistoryDatabase);
    setTabOrder(cbHistoryDatabase, grdHistory);
    setTabOrder(grdHistory, mmHistoryText);
}

void TfrmQueryHistory::openStore(const QString& historyFile)
{
    try {
        // A store that fails to open leaves m_store empty. Later steps check for that, so the list
        // simply stays empty.
        m_store = std::make_unique<THistoryStore>(historyFile);
    } catch (const std::exception& error) {
        showReadFailure(error);
    }
}

void TfrmQueryHistory::showReadFailure(const std::exception& error)
{
    lblHistoryStatus->setText(tr_("The query history cannot be read: %1").arg(EngineErrorText::messageOf(error)));
}

void TfrmQueryHistory::fillDatabases(const QString& currentDatabase)
{
    // The All databases entry carries no data, so currentData() is invalid and refreshList()
    // passes no database filter.
    cbHistoryDatabase->addItem(tr_("All databases"));
    QStringList files;
    try {
        if (m_store)
            files = m_store->databaseFiles();
    } catch (const std::exception& error) {
        showReadFailure(error);
    }
    if (!currentDatabase.isEmpty() && !files.contains(currentDatabase))
        files << currentDatabase;
    for (const QString& file : files)
        cbHistoryDatabase->addItem(file, file);
    // findData gives -1 when currentDatabase is not listed, and max turns that into the All
    // databases entry.
    cbHistoryDatabase->setCurrentIndex(std::max(0, cbHistoryDatabase->findData(currentDatabase)));
}

void TfrmQueryHistory::refreshList()
{
    // Both are cleared together to keep row indices and entry indices aligned; an unreadable store
    // leaves both empty.
    grdHistory->clear();
    m_entries.clear();
    if (!m_store)
        return;
    const QVariant database = cbHistoryDatabase->currentData();
    try {
        m_entries = m_store->find(edtHistorySearch->text(),
                                  database.isValid() ? std::optional(database.toString()) : std::nullopt, ListLimit);
    } catch (const std::exception& error) {
        showReadFailure(error);
        return;
    }
    QList<QTreeWidgetItem*> items;
    for (const THistoryEntry& entry : m_entries)
        items << itemOf(entry);
    grdHistory->addTopLevelItems(items);
    // Selecting the first row fills the text pane through currentItemChanged.
    if (!items.isEmpty())
        grdHistory->setCurrentItem(items.first());
    // A full page of exactly ListLimit runs is reported as cut off, since more may exist.
    lblHistoryStatus->setText(int(m_entries.size()) < ListLimit
                                  ? tr_("%1 runs").arg(m_entries.size())
                                  : tr_("The newest %1 runs are shown; type to narrow them.").arg(ListLimit));
}

void TfrmQueryHistory::showChosenText()
{
    // With no current row the index is -1 and the pane is cleared.
    const int index = grdHistory->indexOfTopLevelItem(grdHistory->currentItem());
    mmHistoryText->setPlainText(index >= 0 ? m_entries[std::size_t(index)].text : QString());
}

void TfrmQueryHistory::choose(bool run)
{
    const int index = grdHistory->indexOfTopLevelItem(grdHistory->currentItem());
    // With no row chosen, Enter leaves the dialog open.
    if (index < 0)
        return;
    m_chosenText = m_entries[std::size_t(index)].text;
    m_runChosen = run;
    accept();
}

// Enter and Shift+Enter choose from the search box and the list alike; the arrow keys in
// the search box move through the list, so the hands stay on the keyboard.
bool TfrmQueryHistory::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // Shift+Enter also asks the caller to run the text.
        choose(key->modifiers().testFlag(Qt::ShiftModifier));
        return true;
    }
    if (watched == edtHistorySearch
        && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down || key->key() == Qt::Key_PageUp
            || key->key() == Qt::Key_PageDown)) {
        // An event with the same key and modifiers goes to the list, which moves its current row.
        // Returning true keeps the key out of the search box.
        QKeyEvent copy(key->type(), key->key(), key->modifiers());
        QCoreApplication::sendEvent(grdHistory, &copy);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
