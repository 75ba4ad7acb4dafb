#pragma once

#include "resultsets/TSearchParams.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QPushButton;

// The program's one find dialog, shown modally for a result grid, a result text or the script
// editor. Every use begins with Prepare; after OK the caller copies params() into its own.
class TfrmFind : public QDialog
{
    Q_OBJECT

public:
    enum class Mode { Grid, Text, Editor };

    explicit TfrmFind(QWidget* owner = nullptr);
    ~TfrmFind() override;

    // The program's shared find dialog: the first one created, while it lives.
    static TfrmFind* shared();

    // `recentTexts` is the caller's list: Find updates it in place, so it must outlive the
    // dialog's showing.
    void Prepare(const TSearchParams& params, QStringList& recentTexts, Mode mode, const QString& proposedText);
    QString SearchText() const;
    // The parameters given to Prepare, with the text and options as the user left them after Find.
    const TSearchParams& params() const { return m_params; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void createControls();
    void layOutControls();
    void applyMode(Mode mode);
    void cbTextChange();
    void btnFindClick();

    QComboBox* cbText;
    QCheckBox* cbMatchCase;
    QCheckBox* cbMatchText;
    QCheckBox* cbSearchFromTop;
    QCheckBox* cbSelectedColumn;
    QCheckBox* cbFilterMatchingLines;
    QPushButton* btnFind;
    QPushButton* btnCancel;

    TSearchParams m_params;
    QStringList* m_recentTexts = nullptr;
};
