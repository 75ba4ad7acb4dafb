#include "resultviews/GridRoutines.h"

#include "controls/TCollapsiblePanel.h"
#include "desktop/QsciHeaders.h"
#include "resultviews/VirtualGridModel.h"

#include <QHeaderView>
#include <QTableView>

QModelIndex NodeAt(const QAbstractItemView* grid, int n)
{
    const auto* model = grid ? qobject_cast<const VirtualGridModel*>(grid->model()) : nullptr;
    if (!model || n < 1)
        return {};
    const int row = model->rowOfNode(n - 1);
    return row < 0 ? QModelIndex() : model->index(row, 0);
}

void SetupGrid(QTableView* grid)
{
    if (!qobject_cast<VirtualGridModel*>(grid->model()))
        grid->setModel(new VirtualGridModel(grid));

    QHeaderView* header = grid->horizontalHeader();
    header->setVisible(true);
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(false);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setFont(grid->font());

    QHeaderView* rows = grid->verticalHeader();
    rows->setVisible(false);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(grid->fontMetrics().height() + 4);

    grid->setShowGrid(true);
    grid->setGridStyle(Qt::SolidLine);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setWordWrap(false);
    grid->setTextElideMode(Qt::ElideRight);
    grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    grid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    grid->setTabKeyNavigation(false);
    grid->setCornerButtonEnabled(false);
    grid->setSortingEnabled(false);
}

void SetupTextView(QsciScintilla* view)
{
    const long options = view->SendScintilla(QsciScintillaBase::SCI_GETDOCUMENTOPTIONS);
    if (!(options & QsciScintillaBase::SC_DOCUMENTOPTION_STYLES_NONE)) {
        // Document settings (code page, read-only, EOL mode) belong to the
        // document, so the new one is installed before they are set.
        void* document = reinterpret_cast<void*>(view->SendScintilla(
            QsciScintillaBase::SCI_CREATEDOCUMENT, 0L,
            long(QsciScintillaBase::SC_DOCUMENTOPTION_STYLES_NONE | QsciScintillaBase::SC_DOCUMENTOPTION_TEXT_LARGE)));
        view->SendScintilla(QsciScintillaBase::SCI_SETDOCPOINTER, 0UL, document);
        view->SendScintilla(QsciScintillaBase::SCI_RELEASEDOCUMENT, 0UL, document);
    }

    QFont font(QStringLiteral("Courier New"), 10);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    view->setUtf8(true);
    view->setFont(font);
    view->setMarginsFont(font);
    view->setEolMode(QsciScintilla::EolWindows);
    view->setEolVisibility(false);
    view->setWrapMode(QsciScintilla::WrapNone);
    view->setReadOnly(true);
    view->SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0UL);
    view->setBraceMatching(QsciScintilla::NoBraceMatch);
    view->setCaretLineVisible(false);
    view->setAutoIndent(true);
    view->setBackspaceUnindents(true);
    view->setIndentationsUseTabs(false);

    view->setMarginType(0, QsciScintilla::NumberMargin);
    view->setMarginLineNumbers(0, true);
    view->setMarginWidth(0, 30);
    view->setMarginWidth(1, 0);
    view->setMarginWidth(2, 0);
    view->setMarginsBackgroundColor(view->palette().color(QPalette::Button));

    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTH, 1UL);
    view->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTHTRACKING, 1UL);
}

void fitLineNumberMargin(QsciScintilla* view)
{
    constexpr int padding = 8;
    const QString widest(QString::number(view->lines()).size(), QLatin1Char('9'));
    const int textWidth = int(view->SendScintilla(QsciScintillaBase::SCI_TEXTWIDTH,
                                                  static_cast<unsigned long>(QsciScintillaBase::STYLE_LINENUMBER),
                                                  widest.toLatin1().constData()));
    view->setMarginWidth(0, std::max(30, textWidth + padding));
}

int FitHeight(const TCollapsiblePanel& panel, const QTableView& grid, int rows)
{
    constexpr int margins = 14;
    if (rows == 0)
        rows = grid.model() ? grid.model()->rowCount() : 0;
    const QHeaderView* header = grid.horizontalHeader();
    const int headerHeight = header->isHidden() ? 0 : header->sizeHint().height();
    return (rows + 1) * (grid.verticalHeader()->defaultSectionSize() + 1) + headerHeight + panel.headerHeight()
           + margins;
}
