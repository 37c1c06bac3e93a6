// editors/familiesform.h: the "Families" window (TFamiliesForm): one family of impact categories
// at a time on four pages (name and flags, category selection, category totals, category
// weights), with New, Copy, Delete, Locked and the navigation between families. Every change is
// stored at once; the project lock on families and the family's Locked flag disable every
// control that changes data.
#pragma once

#include "editors/families.h"
#include "toolkit/zorform.h"

#include <cstdint>
#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class OutputSink;
class StringGrid;

// Shared by every families window: set at each creation from the setting "viewdetails".
extern bool familiesdetails;

class TFamiliesForm : public TZorForm {
    Q_OBJECT
public:
    explicit TFamiliesForm(QWidget* parent = nullptr);

    // The family shown (1-based; 1 also without families) and the current data row of the
    // totals and weights tables; the caller sets both before showing.
    std::int32_t family = 1;
    std::int32_t row = 1;

    QLabel* FamilyLabel;
    QComboBox* ItemComboBox;
    QGroupBox* FamilyGroupBox;
    QPushButton* AddItemButton;
    QPushButton* CopyItemButton;
    QPushButton* DeleteItemButton;
    QPushButton* NextItemButton;
    QPushButton* PreviousItemButton;
    QCheckBox* LockedCheckBox;

    QWidget* NameTabSheet;
    QCheckBox* SelectFamilyCheckBox;
    QPushButton* ForeignButton;
    QGroupBox* IdentificationGroupBox;
    QLineEdit* NameEdit;
    QLabel* DescriptionLabel;
    QLineEdit* DescriptionEdit;
    QGroupBox* DataEntryGroupBox;
    QLineEdit* AuthorEdit;
    QLineEdit* DateEdit;
    QPushButton* TodayButton;
    QPushButton* DefaultAuthorButton;
    QGroupBox* PropertiesGroupBox;
    QCheckBox* NormalisationCheckBox;
    QCheckBox* WeightingCheckBox;
    QCheckBox* EqualWeightsCheckBox;
    QLabel* UnitLabel;
    QComboBox* UnitComboBox;
    QCheckBox* NoYearCheckBox;

    QWidget* SelectionTabSheet;
    QListWidget* SelectCheckListBox;
    QPushButton* SelectAllButton;
    QPushButton* UnselectAllButton;

    QWidget* TotalsTabSheet;
    QLabel* TotalLabel;
    QComboBox* TotalComboBox;
    StringGrid* CategoryTotalsStringGrid;
    QPushButton* CategoryTotalsEditButton;
    QPushButton* CategoryTotalsUnknownButton;

    QWidget* WeightsTabSheet;
    StringGrid* CategoryWeightsStringGrid;
    QGroupBox* NormaliseGroupBox;
    QLabel* SumLabel;
    QPushButton* AddTo1Button;
    QPushButton* AddTo100Button;
    QPushButton* CategoryWeightsEditButton;
    QPushButton* CategoryWeightsUnknownButton;

    // The page shown, by its enum.
    void choosepage(FamilyPage page);
    FamilyPage activefamilypage() const;

    void FormShow() override;
    void FormClick() override;
    void PrintButtonClick() override;
    void AddItemButtonClick();
    void CopyItemButtonClick();
    void DeleteItemButtonClick();
    void NextItemButtonClick();
    void PreviousItemButtonClick();
    void ItemComboBoxChange(int entry);
    void ItemComboBoxKeyPress(char key);
    void LockedCheckBoxClick();
    void TextChange(FamilyText field);
    void TodayButtonClick();
    void DefaultAuthorButtonClick();
    void SelectFamilyCheckBoxClick();
    void NormalisationCheckBoxClick();
    void WeightingCheckBoxClick();
    void EqualWeightsCheckBoxClick();
    void NoYearCheckBoxClick();
    void UnitComboBoxChange(int entry);
    void SelectCheckListBoxClick();
    void SelectAllButtonClick();
    void UnselectAllButtonClick();
    void TotalComboBoxChange(int entry);
    void EditButtonClick(FamilyValue which);
    void UnknownButtonClick(FamilyValue which);
    void AddToButtonClick(float target);

    void outputitem(OutputSink& sink, bool allpages);

protected:
    void griddoubleclick(StringGrid* grid, int col, int row) override;

private:
    bool editable() const;
    // A change of family data, then the refresh; nothing while the family may not change.
    void change(const std::function<void()>& work);
    void fillunits();
    void fillname(const FamilyEnables& on);
    void fillselection(const FamilyEnables& on);
    void filltotals(const FamilyEnables& on);
    void fillweights(const FamilyEnables& on);
    void showtable(StringGrid* grid, GridData table);
    // The category of the current row, 0 none.
    std::int32_t currentcategory() const;
    bool m_filling = false;
};

// The window on a family and page; `start` runs before it is shown (the item manager presses
// New or Copy, or focuses a control).
void openfamilieswindow(std::int32_t family, FamilyPage page, const std::function<void(TFamiliesForm&)>& start = {});
