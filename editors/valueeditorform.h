// editors/valueeditorform.h: the modal dialog in which the user edits one coefficient: its value
// with an optional distribution and parameter (with a density plot and the conversion dialog),
// and for some coefficients a meta-information text edited in the pedigree dialog. The dialogs
// change no project data: the caller fills the fields, shows the editor and stores the fields
// after OK.
#pragma once

#include "editors/valueeditor.h"
#include "numerics/special.h"
#include "toolkit/zorform.h"

#include <array>
#include <string>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The editor's own Details state, shared by every instance and set again at each creation from
// the user level (on for the scientist).
extern bool valuedetails;

// The fields the caller sets before showing (flowtext, unittext, value, withuncertainty,
// withmetainformation, distribution, parameter, metainformationtext) are those of
// ValueEditorFields; value, distribution, parameter and the text are read back after OK. Its
// `reload` runs after "Edit ..." changed the flow (a unit change may have rescaled the stored
// entry); the controls then show the fields again.
class TEditValueAndUncertaintyForm : public TZorForm, public ValueEditorFields {
    Q_OBJECT
public:
    explicit TEditValueAndUncertaintyForm(QWidget* parent = nullptr);

    bool allowzero = false;

    QLabel* FlowLabel;
    QLineEdit* FlowEdit;
    QGroupBox* ValueGroupBox;
    QLineEdit* ValueEdit;
    QLineEdit* UnitEdit;
    QGroupBox* UncertaintyGroupBox;
    QComboBox* DistributionComboBox;
    QLabel* ParameterLabel;
    QLineEdit* Parameter1Edit;
    QPushButton* ConversionButton;
    QGroupBox* MetaInformationGroupBox;
    QComboBox* MetaInformationFormatComboBox;
    QPushButton* MetaInformationButton;
    QGroupBox* FlowPropertiesGroupBox;
    QPushButton* EditFlowPropertiesButton;
    QLabel* DistributionImage;
    QPushButton* OKButton;
    QPushButton* CancelButton;

    // Every control from the fields, then the refresh.
    void FormShow() override;
    // The Details layout, the parameter's label and state, and the plot.
    void FormClick() override;
    // OK is enabled while the value (and, with a distribution, the parameter) is acceptable.
    void ValueEditChange();
    void OKButtonClick();
    void accept() override;
    void ConversionButtonClick();
    void MetaInformationButtonClick();
    void MetaInformationFormatComboBoxChange();
    void EditFlowPropertiesButtonClick();
    void showdistr();

private:
    // The texts the edits were given with the numbers behind them: OK keeps a number whose text
    // the user left alone.
    std::string m_shownvalue;
    std::string m_shownparameter;
};

// The editor on the fields, modal; true on OK, the fields then hold what the user entered.
bool editvalue(ValueEditorFields& fields, QWidget* parent = nullptr);

// The pedigree dialog of a coefficient's meta-information: six scores and a comment.
class TDataMetaInformation1Form : public TZorForm {
    Q_OBJECT
public:
    explicit TDataMetaInformation1Form(QWidget* parent = nullptr);

    QLineEdit* CommentEdit;
    // Score positions 1..6; entry 0 "-" (no score), entries 1..5 the scores.
    std::array<QComboBox*, 6> PedigreeComboBoxes{};
    QPushButton* OKButton;
    QPushButton* CancelButton;

    void setpedigree(const Tpedigree& pedigree, const std::string& comment);
    Tpedigree pedigree() const;
    std::string comment() const;
};
