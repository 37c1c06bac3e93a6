// shell/functionalunitform.h: the window "Functional unit" (TFunctionalUnitForm): the reference
// flow, amount and unit of every alternative with their common functional unit ("Overview"),
// and new alternatives, one per chosen economic flow of one unit, with a common amount ("Add").
#pragma once

#include "toolkit/zorform.h"

#include <cstdint>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class TFunctionalUnitForm : public TZorForm {
    Q_OBJECT
public:
    explicit TFunctionalUnitForm(QWidget* parent = nullptr);

    QWidget* OverviewTabSheet;
    QWidget* AddTabSheet;
    QLabel* AlternativesLabel;
    StringGrid* AlternativesStringGrid;
    QLabel* CommunalityLabel;
    QComboBox* UnitComboBox;
    QListWidget* ReferenceFlowsCheckListBox;
    QLabel* TotalLabel;
    QLabel* SelectedLabel;
    QPushButton* SelectAllButton;
    QPushButton* UnselectAllButton;
    QLineEdit* AmountEdit;
    QPushButton* AddButton;

    void FormClick() override;
    void UnitComboBoxChange();
    void ReferenceFlowsCheckListBoxClickCheck();
    void SelectAllButtonClick();
    void UnselectAllButtonClick();
    void AddButtonClick();

private:
    void checkall(bool checked);
    std::vector<std::int32_t> m_flows;   // the flows of the chosen unit, as listed
};
