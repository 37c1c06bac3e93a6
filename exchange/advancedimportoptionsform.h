// exchange/advancedimportoptionsform.h: the dialog "Advanced import options"
// (TAdvancedImportOptionsForm): the decimal separator of the import, the zero and missing-code
// placeholders, the override rule, names, tolerant matching and waste marking. It has no
// Cancel: however it is closed, the options are read back.
#pragma once

#include "exchange/importoptions.h"
#include "toolkit/zorform.h"

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QPushButton;

class TAdvancedImportOptionsForm : public TZorForm {
    Q_OBJECT
public:
    explicit TAdvancedImportOptionsForm(QWidget* parent = nullptr);

    // "Numbers"
    QComboBox* DecimalSeparatorComboBox;
    QCheckBox* EmptyCellsCheckBox;
    QCheckBox* SpaceCheckBox;
    QCheckBox* XCheckBox;
    QCheckBox* HyphenCheckBox;
    QPlainTextEdit* ZeroStringsMemo;
    QComboBox* OverrideComboBox;
    QCheckBox* OverrideWarningCheckBox;
    // "Names"
    QCheckBox* RemoveQuotesCheckBox;
    QCheckBox* IgnoreRegionsCheckBox;
    // "Codes"
    QCheckBox* MatchCodesCheckBox;
    QCheckBox* IgnoreSpacesCheckBox;
    QCheckBox* IgnoreHyphensCheckBox;
    QCheckBox* IgnoreCaseCheckBox;
    QCheckBox* MissingXCheckBox;
    QCheckBox* MissingHashCheckBox;
    QPlainTextEdit* MissingCodesMemo;
    // "Classes"
    QCheckBox* WasteBeginCheckBox;
    QCheckBox* WasteContainsCheckBox;
    QPushButton* EditWasteStringsButton;

    // The controls take the options; the memos start empty.
    void showoptions(const ImportOptions& options);
    // The options from the controls: tolerance rebuilt from the five boxes, the two lists
    // from the memo lines in order (empty lines included).
    void readoptions(ImportOptions& options) const;
    // The program options with only "&Automation" and "&Waste strings".
    void EditWasteStringsButtonClick();
};

// "Ad&vanced import options ...": the dialog on the options, read back however it closes.
void editimportoptions(QWidget* parent, ImportOptions& options);
