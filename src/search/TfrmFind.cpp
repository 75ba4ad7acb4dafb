/*
 * Builds the find dialog and carries one search's parameters through it. Prepare loads the recent
 * texts, the proposed text and the options, and sets up the controls for grid, text or editor
 * mode. The Find button copies the controls back into m_params, adds the text to the caller's
 * recent list and accepts; the caller then reads params(). The first dialog created registers
 * itself as the shared one and clears that slot when it is destroyed. The recent-text list is
 * referenced only from Prepare until done.
 */
#include "search/TfrmFind.h"

#include "controls/NamedControl.h"
#include "core/Translation.h"
#include "search/RecentSearchTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A function-local static, so the slot exists before any dialog is built; returning a reference
// lets the constructor and destructor assign it.
TfrmFind*& sharedDialog()
{
    static TfrmFind* dialog = nullptr;
    return dialog;
}

} // namespace

TfrmFind* TfrmFind::shared()
{
    return sharedDialog();
}

TfrmFind::~TfrmFind()
{
    // Only the registered dialog clears the slot, so destroying another dialog leaves the shared
    // one in place.
    if (sharedDialog() == this)
        sharedDialog() = nullptr;
}

TfrmFind::TfrmFind(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmFind"));
    if (!sharedDialog())
        sharedDialog() = this;
    setWindowTitle(QStringLiteral("Find"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    createControls();
    layOutControls();
    // The designed width, and the height the controls take: no empty band below them.
    // Polished first, so that the controls measure in their final style and fonts.
    ensurePolished();
    setFixedSize(427, layout()->sizeHint().height());
    connect(cbText, &QComboBox::editTextChanged, this, &TfrmFind::cbTextChange);
    connect(btnFind, &QPushButton::clicked, this, &TfrmFind::btnFindClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmFind::reject);
    // Sets the Find button's enabled state for the text as it stands, which is still empty here.
    cbTextChange();
}

void TfrmFind::createControls()
{
    cbText = named(new QComboBox(this), "cbText");
    cbText->setEditable(true);
    // NoInsert stops Enter from adding the typed text to the list; recent texts are added only by
    // btnFindClick.
    cbText->setInsertPolicy(QComboBox::NoInsert);
    // The text is searched as typed: no completion, and no snapping to a recent text that
    // differs only in letter case.
    cbText->setCompleter(nullptr);
    // Enough rows to show every stored recent text, up to RecentSearchTexts::maximum, without
    // scrolling.
    cbText->setMaxVisibleItems(int(RecentSearchTexts::maximum));
    cbText->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    cbMatchCase = named(new QCheckBox(QStringLiteral("Match &case"), this), "cbMatchCase");
    // cbMatchText is the whole-word option; btnFindClick reads it into WholeWord.
    cbMatchText = named(new QCheckBox(QStringLiteral("Match &whole word"), this), "cbMatchText");
    cbSearchFromTop = named(new QCheckBox(QStringLiteral("&Search from top"), this), "cbSearchFromTop");
    cbSelectedColumn = named(new QCheckBox(QStringLiteral("Search in selected c&olumn only"), this), "cbSelectedColumn");
    cbFilterMatchingLines =
        named(new QCheckBox(QStringLiteral("Display/highlight &matching lines"), this), "cbFilterMatchingLines");
    btnFind = named(new QPushButton(QStringLiteral("Find"), this), "btnFind");
    btnFind->setDefault(true);
    btnCancel = named(new QPushButton(QStringLiteral("Cancel"), this), "btnCancel");
}

void TfrmFind::layOutControls()
{
    auto* label = new QLabel(QStringLiteral("&Find"), this);
    label->setBuddy(cbText);
    auto* textRow = new QHBoxLayout;
    textRow->addWidget(label);
    textRow->addWidget(cbText);

    auto* options = new QVBoxLayout;
    for (QCheckBox* option : {cbMatchCase, cbMatchText, cbSearchFromTop, cbSelectedColumn, cbFilterMatchingLines})
        options->addWidget(option);
    options->addStretch();

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btnFind);
    buttons->addWidget(btnCancel);
    buttons->addStretch();

    auto* body = new QHBoxLayout;
    // Stretch factor 1 gives the spare width to the options column; the buttons keep their
    // preferred width.
    body->addLayout(options, 1);
    body->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(textRow);
    layout->addLayout(body);

    // The tab order follows the visual order: the text, the options from top to bottom, then Find
    // and Cancel.
    setTabOrder(cbText, cbMatchCase);
    setTabOrder(cbMatchCase, cbMatchText);
    setTabOrder(cbMatchText, cbSearchFromTop);
    setTabOrder(cbSearchFromTop, cbSelectedColumn);
    setTabOrder(cbSelectedColumn, cbFilterMatchingLines);
    setTabOrder(cbFilterMatchingLines, btnFind);
    setTabOrder(btnFind, btnCancel);
}

void TfrmFind::Prepare(const TSearchParams& params, QStringList& recentTexts, Mode mode, const QString& proposedText)
{
    m_recentTexts = &recentTexts;
    cbText->clear();
    cbText->addItems(recentTexts);
    // An empty proposal falls back to the most recent text. When both are empty the edit stays
    // empty and Find stays disabled.
    cbText->setEditText(proposedText.isEmpty() && !recentTexts.isEmpty() ? recentTexts.first() : proposedText);
    m_params = params;
    cbMatchCase->setChecked(params.MatchCase);
    cbSearchFromTop->setChecked(params.FromTop);
    cbMatchText->setChecked(params.WholeWord);
    cbFilterMatchingLines->setChecked(params.MatchingLines);
    cbSelectedColumn->setChecked(params.SelectedColumnOnly);
    // The mode changes only the enabled state and captions, so an option left checked in a
    // disabled control is still copied back by Find.
    applyMode(mode);
    // Evaluates the Find button again for the text just set.
    cbTextChange();
}

// The editor mode leaves the last caption of the matching-lines option as it was.
void TfrmFind::applyMode(Mode mode)
{
    // Column-only search applies to the grid alone; the matching-lines option applies to the grid
    // and the text view.
    cbSelectedColumn->setEnabled(mode == Mode::Grid);
    cbFilterMatchingLines->setEnabled(mode != Mode::Editor);
    if (mode == Mode::Grid)
        cbFilterMatchingLines->setText(tr_("Display matching lines only"));
    else if (mode == Mode::Text)
        cbFilterMatchingLines->setText(trNumbers("Highlight first %d matches", {100}));
}

QString TfrmFind::SearchText() const
{
    return cbText->currentText();
}

void TfrmFind::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Focus and selection are set on each showing, so typing replaces the previous search text.
    cbText->setFocus();
    cbText->lineEdit()->selectAll();
}

void TfrmFind::done(int result)
{
    QDialog::done(result);
    // The list is only promised to outlive the showing, so the pointer is dropped once the dialog
    // closes.
    m_recentTexts = nullptr;
}

void TfrmFind::cbTextChange()
{
    // Text made only of whitespace disables Find, yet a text that is accepted is searched
    // untrimmed.
    btnFind->setEnabled(!cbText->currentText().trimmed().isEmpty());
}

// Runs before the dialog closes with OK.
void TfrmFind::btnFindClick()
{
    m_params.Text = cbText->currentText();
    m_params.MatchCase = cbMatchCase->isChecked();
    m_params.WholeWord = cbMatchText->isChecked();
    m_params.FromTop = cbSearchFromTop->isChecked();
    m_params.SelectedColumnOnly = cbSelectedColumn->isChecked();
    m_params.MatchingLines = cbFilterMatchingLines->isChecked();
    // Without a list from Prepare, the text is not recorded anywhere.
    if (m_recentTexts)
        RecentSearchTexts::add(*m_recentTexts, m_params.Text);
    accept();
}
