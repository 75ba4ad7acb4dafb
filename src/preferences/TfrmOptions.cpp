/*
 * Builds the options dialog: a list on the left picks one of three pages in a tab widget whose tab
 * bar is hidden, under a header panel whose caption names the page. The constructor creates every
 * control, lays the dialog out and connects the signals. Each show reloads every control from the
 * data module's options record and returns to the first page. OK first commits any text still
 * typed in the spin edits, then writes the controls into the record and saves it. If saving raises
 * a settings error, the previous record is restored.
 */
#include "preferences/TfrmOptions.h"

#include "controls/DisplayAdaptation.h"
#include "controls/NamedControl.h"
#include "controls/PageControlFocus.h"
#include "controls/TColorComboBox.h"
#include "controls/THeaderPanel.h"
#include "controls/THelpRouter.h"
#include "controls/TSpinEdit.h"
#include "controls/TfrmMessageBox.h"
#include "core/EngineErrorText.h"
#include "core/TdmCommon.h"
#include "core/Translation.h"
#include "preferences/FontFamilies.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFontComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr int OptionsHelpContext = 31300;
constexpr int EditorHelpContext = 31320;
constexpr int QueryResultsHelpContext = 31330;
constexpr int SessionHelpContext = 31340;

// The edit's range comes from the setting's own minimum and maximum, so the dialog cannot hold a
// value outside what the setting allows.
TSpinEdit* spinEdit(const TIntegerSetting& setting, const char* name, QWidget* parent)
{
    return named(new TSpinEdit(setting.minimum, setting.maximum, parent), name);
}

// Setting the buddy makes the label's '&' mnemonic move the focus to that control.
QLabel* labelFor(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

// A spin edit followed by its unit.
QHBoxLayout* withUnit(QWidget* edit, const QString& unit, QWidget* parent)
{
    auto* row = new QHBoxLayout;
    row->addWidget(edit);
    row->addWidget(new QLabel(unit, parent));
    // The trailing stretch keeps the edit and its unit at their natural width on the left of the
    // grid cell.
    row->addStretch();
    return row;
}

// QFontComboBox starts editable. Made a plain list, it leaves the deletion of its line edit to
// the event loop, and that late deletion takes the focus away from the shown dialog.
void dropFontNameEditor(QFontComboBox* fonts)
{
    fonts->setEditable(false);
    // findChild looks only at direct children, so only the combo's own line edit is deleted; it
    // goes at once, before the dialog is shown.
    delete fonts->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
}

QWidget* page(const char* name, int helpContext)
{
    auto* page = named(new QWidget, name);
    // Each page carries its own help context under the same property name the dialog uses for its
    // overall context.
    page->setProperty(THelpRouter::ContextProperty, helpContext);
    return page;
}

} // namespace

TfrmOptions::TfrmOptions(TdmCommon& common, QWidget* owner) : QDialog(owner), m_common(common)
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Options"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    setProperty(THelpRouter::ContextProperty, OptionsHelpContext);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    // The controls must exist before layOutDialog, which puts them into layouts and links the tab
    // order across the pages.
    createControls();
    layOutDialog();
    setFixedSize(631, 338);

    // currentRowChanged only switches the page, so arrow keys leave the focus in the list;
    // itemClicked also moves the focus into the page.
    connect(lbOptionList, &QListWidget::currentRowChanged, this, &TfrmOptions::showPage);
    connect(lbOptionList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { lbOptionListClick(lbOptionList->row(item)); });
    connect(cbFixedPitchOnly, &QCheckBox::toggled, this, &TfrmOptions::cbFixedPitchOnlyClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmOptions::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmOptions::reject);
    AdaptFonts(this);
}

void TfrmOptions::createControls()
{
    lbOptionList = named(new QListWidget(this), "lbOptionList");
    // The list rows and the tab pages must stay in the same order, because showPage and
    // m_firstControls use a list row as a tab index.
    lbOptionList->addItems({QStringLiteral("Editor"), QStringLiteral("Query results"), QStringLiteral("Session")});
    pnlHeader = named(new THeaderPanel(this), "pnlHeader");
    pgcMain = named(new QTabWidget, "pgcMain");
    // With the tab bar hidden, only the list can switch pages.
    pgcMain->tabBar()->hide();
    PageControlFocus::takeNoFocus(*pgcMain);
    pgcMain->addTab(createEditorPage(), QStringLiteral("Editor options"));
    pgcMain->addTab(createQueryResultsPage(), QStringLiteral("Query results options"));
    pgcMain->addTab(createSessionPage(), QStringLiteral("Session options"));
    pnlHeader->setContent(pgcMain);

    btnOK = named(new QPushButton(QStringLiteral("OK"), this), "btnOK");
    btnOK->setDefault(true);
    btnCancel = named(new QPushButton(QStringLiteral("Cancel"), this), "btnCancel");
}

QWidget* TfrmOptions::createEditorPage()
{
    QWidget* editor = page("tsEditor", EditorHelpContext);
    edtFont = named(new QFontComboBox(editor), "edtFont");
    dropFontNameEditor(edtFont);
    // This first tidy covers the list the combo filled on construction. Later filter changes
    // refill it and are tidied again in cbFixedPitchOnlyClick.
    FontFamilies::tidy(*edtFont);
    edtFont->setMinimumWidth(200);
    cbFixedPitchOnly = named(new QCheckBox(QStringLiteral("&List only fixed pitch fonts"), editor), "cbFixedPitchOnly");
    edtFontSize = spinEdit(SettingsKeys::EditorFontSize, "edtFontSize", editor);
    edtTabSize = spinEdit(SettingsKeys::EditorTabSize, "edtTabSize", editor);
    rbHighlightRowTrue = named(new QRadioButton(QStringLiteral("&Yes"), editor), "rbHighlightRowTrue");
    rbHighlightRowFalse = named(new QRadioButton(QStringLiteral("&No"), editor), "rbHighlightRowFalse");
    // The group keeps at most one of the two buttons checked.
    auto* highlightGroup = new QButtonGroup(editor);
    highlightGroup->addButton(rbHighlightRowTrue);
    highlightGroup->addButton(rbHighlightRowFalse);
    edtRowColor = named(new TColorComboBox(editor), "edtRowColor");
    cbResultsBelowEditor = named(new QCheckBox(QStringLiteral("Show results below the editor"), editor),
                                 "cbResultsBelowEditor");

    auto* highlightRow = new QHBoxLayout;
    highlightRow->addWidget(rbHighlightRowTrue);
    highlightRow->addWidget(rbHighlightRowFalse);
    highlightRow->addStretch();

    auto* grid = new QGridLayout(editor);
    grid->addWidget(labelFor(QStringLiteral("&Font name"), edtFont, editor), 0, 0);
    // The check box has a row of its own: beside the list, a long family name would
    // push the list over it.
    grid->addWidget(edtFont, 0, 1, 1, 2);
    grid->addWidget(cbFixedPitchOnly, 1, 1, 1, 2, Qt::AlignLeft);
    grid->addWidget(labelFor(QStringLiteral("Font &size"), edtFontSize, editor), 2, 0);
    grid->addWidget(edtFontSize, 2, 1, Qt::AlignLeft);
    grid->addWidget(labelFor(QStringLiteral("&Tab width"), edtTabSize, editor), 3, 0);
    grid->addLayout(withUnit(edtTabSize, QStringLiteral("characters"), editor), 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Highlight row"), editor), 4, 0);
    grid->addLayout(highlightRow, 4, 1);
    grid->addWidget(labelFor(QStringLiteral("&Color"), edtRowColor, editor), 5, 0);
    grid->addWidget(edtRowColor, 5, 1, Qt::AlignLeft);
    // Spanning all three columns lets the long check box text use the full width of the page.
    grid->addWidget(cbResultsBelowEditor, 6, 0, 1, 3, Qt::AlignLeft);
    // The empty stretch row and column push the controls to the top left of the page.
    grid->setRowStretch(7, 1);
    grid->setColumnStretch(2, 1);

    // The tab order inside the page runs top to bottom; layOutDialog then links the three pages
    // into one chain.
    setTabOrder(edtFont, cbFixedPitchOnly);
    setTabOrder(cbFixedPitchOnly, edtFontSize);
    setTabOrder(edtFontSize, edtTabSize);
    setTabOrder(edtTabSize, rbHighlightRowTrue);
    setTabOrder(rbHighlightRowTrue, rbHighlightRowFalse);
    setTabOrder(rbHighlightRowFalse, edtRowColor);
    setTabOrder(edtRowColor, cbResultsBelowEditor);
    // m_firstControls is indexed by page number, so each create function fills only its own slot.
    m_firstControls[0] = edtFont;
    return editor;
}

QWidget* TfrmOptions::createQueryResultsPage()
{
    QWidget* results = page("tsQueryResults", QueryResultsHelpContext);
    edtTextWidth = spinEdit(SettingsKeys::DisplayMaxText, "edtTextWidth", results);
    edtBinaryWidth = spinEdit(SettingsKeys::DisplayMaxBinary, "edtBinaryWidth", results);

    auto* grid = new QGridLayout(results);
    grid->addWidget(labelFor(QStringLiteral("Maximum &text to display"), edtTextWidth, results), 0, 0);
    grid->addLayout(withUnit(edtTextWidth, QStringLiteral("characters"), results), 0, 1);
    grid->addWidget(labelFor(QStringLiteral("Maximum &binary data to display"), edtBinaryWidth, results), 1, 0);
    grid->addLayout(withUnit(edtBinaryWidth, QStringLiteral("bytes"), results), 1, 1);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(1, 1);

    setTabOrder(edtTextWidth, edtBinaryWidth);
    m_firstControls[1] = edtTextWidth;
    return results;
}

QWidget* TfrmOptions::createSessionPage()
{
    QWidget* session = page("tsSession", SessionHelpContext);
    cbReopenSession = named(new QCheckBox(QStringLiteral("Reopen the databases of the last session at start"), session),
                            "cbReopenSession");
    edtHistorySize = spinEdit(SettingsKeys::QueryHistorySize, "edtHistorySize", session);

    auto* grid = new QGridLayout(session);
    grid->addWidget(cbReopenSession, 0, 0, 1, 2);
    grid->addWidget(labelFor(QStringLiteral("Query &history size"), edtHistorySize, session), 1, 0);
    grid->addLayout(withUnit(edtHistorySize, QStringLiteral("MB"), session), 1, 1);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(1, 1);

    setTabOrder(cbReopenSession, edtHistorySize);
    m_firstControls[2] = cbReopenSession;
    return session;
}

void TfrmOptions::layOutDialog()
{
    lbOptionList->setFixedWidth(140);
    auto* body = new QHBoxLayout;
    body->addWidget(lbOptionList);
    body->addWidget(pnlHeader, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);

    // These links join the per-page chains into one: list, editor page, results page, session
    // page, OK, Cancel.
    setTabOrder(lbOptionList, edtFont);
    setTabOrder(cbResultsBelowEditor, edtTextWidth);
    setTabOrder(edtBinaryWidth, cbReopenSession);
    setTabOrder(edtHistorySize, btnOK);
    setTabOrder(btnOK, btnCancel);
}

void TfrmOptions::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Loading on every show discards whatever a cancelled earlier showing left in the controls.
    loadControls();
    lbOptionList->setCurrentRow(0);
    pgcMain->setCurrentIndex(0);
    // The caption is set after the row and page change, so it replaces any caption showPage may
    // have set.
    pnlHeader->setCaption(QStringLiteral("General options"));
    lbOptionList->setFocus();
    m_firstControls[0]->setFocus();
}

void TfrmOptions::loadControls()
{
    const TAppOptions& options = m_common.options();
    const TEditorOptions& editor = options.EditorOptions;
    // If the box was unchecked, checking it runs cbFixedPitchOnlyClick, which refills the list
    // with monospaced families before the record's font is chosen.
    cbFixedPitchOnly->setChecked(true);
    edtFont->setCurrentFont(QFont(editor.fontName));
    // The family is read back from the combo, not from the record, so an untouched combo can be
    // recognised later even when it could not show the record's font.
    m_loadedFontFamily = edtFont->currentFont().family();
    edtFontSize->setValue(editor.fontSize);
    edtTabSize->setValue(editor.tabSize);
    // Setting No first and then Yes when needed leaves exactly one button checked, whatever the
    // previous state.
    rbHighlightRowFalse->setChecked(true);
    if (editor.highlightRow)
        rbHighlightRowTrue->setChecked(true);
    // colorFromBgr here and bgrFromColor in optionsFromControls convert between the record's
    // stored form and the combo's color.
    edtRowColor->setColor(colorFromBgr(editor.rowColor));
    cbResultsBelowEditor->setChecked(editor.resultsBelowEditor);
    edtTextWidth->setValue(options.displayMaxText);
    edtBinaryWidth->setValue(options.displayMaxBinary);
    cbReopenSession->setChecked(options.reopenLastSession);
    edtHistorySize->setValue(options.queryHistorySize);
}

// Shows the page without moving the focus, as arrow keys in the list do.
void TfrmOptions::showPage(int index)
{
    // An index of -1 arrives when the list has no current row; it selects no page.
    if (index < 0)
        return;
    pgcMain->setCurrentIndex(index);
    // For the row "Editor", the caption becomes "Editor options", with "options" passed through
    // translation.
    pnlHeader->setCaption(lbOptionList->item(index)->text() + QLatin1Char(' ') + tr_("options"));
}

void TfrmOptions::lbOptionListClick(int index)
{
    if (index < 0)
        return;
    showPage(index);
    // The click also moves the focus to the page's first control.
    m_firstControls[index]->setFocus();
}

void TfrmOptions::cbFixedPitchOnlyClick(bool checked)
{
    edtFont->setFontFilters(checked ? QFontComboBox::MonospacedFonts : QFontComboBox::AllFonts);
    // Every filter change refills the combo's model, so it must be tidied again.
    FontFamilies::tidy(*edtFont);
}

QString TfrmOptions::chosenFontName() const
{
    const QString family = edtFont->currentFont().family();
    // For example, the record names a font that is not installed and the combo shows another
    // family for it. Unless the user picks a different family, the record's own name is saved
    // unchanged.
    return family == m_loadedFontFamily ? m_common.options().EditorOptions.fontName : family;
}

TAppOptions TfrmOptions::optionsFromControls() const
{
    // Starting from a copy of the record keeps the fields this dialog does not show.
    TAppOptions options = m_common.options();
    TEditorOptions& editor = options.EditorOptions;
    editor.fontName = chosenFontName();
    editor.fontSize = edtFontSize->value();
    editor.tabSize = edtTabSize->value();
    editor.highlightRow = rbHighlightRowTrue->isChecked();
    editor.rowColor = bgrFromColor(edtRowColor->color());
    editor.resultsBelowEditor = cbResultsBelowEditor->isChecked();
    options.displayMaxText = edtTextWidth->value();
    options.displayMaxBinary = edtBinaryWidth->value();
    options.reopenLastSession = cbReopenSession->isChecked();
    options.queryHistorySize = edtHistorySize->value();
    return options;
}

// A save that fails keeps the dialog open with the user's values and puts the options
// record back as it was, so the user can try again or cancel.
void TfrmOptions::btnOKClick()
{
    for (TSpinEdit* edit : {edtFontSize, edtTabSize, edtTextWidth, edtBinaryWidth, edtHistorySize})
        edit->interpretText();
    const TAppOptions previous = m_common.options();
    // The new values go into the shared record before saving; the copy in previous lets a failed
    // save undo that.
    m_common.options() = optionsFromControls();
    try {
        m_common.SaveOptions();
    } catch (const TSettingsError& error) {
        m_common.options() = previous;
        ShowError(tr_("The options could not be saved."), EngineErrorText::messageOf(error));
        return;
    }
    accept();
}
