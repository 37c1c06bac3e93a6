// editors/editflowform.h: the "Edit flow" dialog (TEditFlowForm) on one economic or environmental
// flow, opened by the flow lists' edititem, and the grid of the flow's attribute values
// (TAttributesForm) it opens. The dialog stores nothing into the flow's own fields: the list
// reads its controls after OK. New units, regions, classes and compartments, attribute values
// and the meta-information are changed at once.
#pragma once

#include "toolkit/zorform.h"

#include <cstdint>
#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class StringGrid;
struct EditFlowFields;
struct EditFlowInput;

// The meta-information editor of a flow ('G' or 'E' and its number), installed by the windows
// that edit the records; while none is, View stays disabled.
using FlowMetaInformationEditor = std::function<void(char kind, std::int32_t index)>;
// Returns the editor installed before.
FlowMetaInformationEditor setflowmetainformationeditor(FlowMetaInformationEditor editor);

class TEditFlowForm : public TZorForm {
    Q_OBJECT
public:
    explicit TEditFlowForm(QWidget* owner = nullptr);

    char kind = 'G';          // 'G' economic flow, 'E' environmental flow
    std::int32_t index = 0;   // 1-based in its list

    QLineEdit* ItemEdit;
    QGroupBox* IdentificationGroupBox;
    QLabel* NameLabel;
    QLineEdit* NameEdit;
    QLabel* CodeLabel;
    QLineEdit* CodeEdit;
    QGroupBox* PropertiesGroupBox;
    QLabel* KindLabel;
    QComboBox* KindComboBox;
    QLabel* UnitLabel;
    QComboBox* UnitComboBox;
    QCheckBox* CutOffCheckBox;   // three states; a click only checks and unchecks
    QCheckBox* InfraCheckBox;
    QPushButton* AttributesButton;
    QGroupBox* FinancialGroupBox;
    QLineEdit* PriceEdit;
    QLineEdit* PriceUnitEdit;
    QGroupBox* PlacementGroupBox;
    QLabel* RegionLabel;
    QComboBox* RegionComboBox;
    QLabel* KlassLabel;
    QComboBox* KlassComboBox;
    QLabel* CompartmentLabel;
    QComboBox* CompartmentComboBox;
    QGroupBox* MetaInformationGroupBox;
    QComboBox* MetaInformationFormatComboBox;
    QLabel* IDLabel;
    QLineEdit* IDEdit;
    QPushButton* ViewMetaInformationButton;
    QPushButton* OKButton;
    QPushButton* CancelButton;
    QPushButton* ForeignCharButton;

    // Everything from the stored flow.
    void FormClick() override;
    void FormShow() override;
    // Details shows or hides controls and keeps what was typed.
    void DetailsButtonClick() override;
    void PrintButtonClick() override;
    // The focus by a field name of edititem; "attributes" opens the attribute grid at once.
    void focusfield(const std::string& field);
    // Every rule at each change: OK is enabled while the name and place are not another flow's
    // and the price may be stored.
    void checkok();
    void UnitComboBoxChange();
    void RegionComboBoxChange();
    void KlassComboBoxChange();
    void CompartmentComboBoxChange();
    void MetaInformationFormatComboBoxChange();
    void ViewMetaInformationButtonClick();
    void AttributesButtonClick();
    // The waste question for each keyword in a good's name; No keeps the dialog open.
    void accept() override;
    // What the list reads after OK.
    void readback(EditFlowFields& fields) const;

private:
    void showlayout();
    EditFlowInput input() const;
    void showpriceunit();

    bool m_details = false;   // set from the program setting "viewdetails" at each creation
};

class TAttributesForm : public TZorForm {
    Q_OBJECT
public:
    explicit TAttributesForm(QWidget* owner = nullptr);
    char kind = 'G';
    std::int32_t index = 0;

    StringGrid* AttributesStringGrid;
    QPushButton* EditButton;

    void FormClick() override;
    // The current row's value in the number prompt "Edit value"; OK stores it at once.
    void EditButtonClick();

protected:
    void griddoubleclick(StringGrid* grid, int col, int row) override;
};

// The flow lists' edit dialog: true on OK with the controls read into `fields`.
bool editflowdialog(EditFlowFields& fields);
