#pragma once

#include "core/TAppOptions.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QFontComboBox;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;
class TColorComboBox;
class TdmCommon;
class THeaderPanel;
class TSpinEdit;

// The options dialog: editor font, tab width and caret-line highlight, and the display
// limits of result values. It shows the data module's options record each time it is
// shown; OK writes the record back and saves it, Cancel leaves the record untouched.
class TfrmOptions : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmOptions(TdmCommon& common, QWidget* owner = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void createControls();
    QWidget* createEditorPage();
    QWidget* createQueryResultsPage();
    QWidget* createSessionPage();
    void layOutDialog();
    void loadControls();
    TAppOptions optionsFromControls() const;
    QString chosenFontName() const;

    void showPage(int index);
    void lbOptionListClick(int index);
    void cbFixedPitchOnlyClick(bool checked);
    void btnOKClick();

    TdmCommon& m_common;
    // The family the font combo showed for the record's font: the record keeps its own
    // font name (which may not be installed) unless the user picks another font.
    QString m_loadedFontFamily;

    QListWidget* lbOptionList;
    THeaderPanel* pnlHeader;
    QTabWidget* pgcMain;
    QFontComboBox* edtFont;
    QCheckBox* cbFixedPitchOnly;
    TSpinEdit* edtFontSize;
    TSpinEdit* edtTabSize;
    QRadioButton* rbHighlightRowTrue;
    QRadioButton* rbHighlightRowFalse;
    TColorComboBox* edtRowColor;
    QCheckBox* cbResultsBelowEditor;
    TSpinEdit* edtTextWidth;
    TSpinEdit* edtBinaryWidth;
    QCheckBox* cbReopenSession;
    TSpinEdit* edtHistorySize;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    std::array<QWidget*, 3> m_firstControls{};
};
