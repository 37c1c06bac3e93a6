// shell/compareitemsform.h: "Compare items" (TCompareItemsForm), two items of one kind side by
// side. The item manager opens it on the item of its current row; the second item is chosen in
// the window. The rows come from shell/compareitems.h; the window only reads the project.
#pragma once

#include "shell/compareitems.h"
#include "toolkit/zorform.h"

#include <cstdint>

class QComboBox;
class QLabel;
class QLineEdit;
class StringGrid;

// The Details state of every comparison window: set at each creation from the user level.
extern bool compareitemsdetails;

class TCompareItemsForm : public TZorForm {
    Q_OBJECT
public:
    explicit TCompareItemsForm(QWidget* owner = nullptr);

    // Set by the caller before the window is shown: a label letter and item 1.
    char kind = 'P';
    std::int32_t item1 = 1;

    QLabel* Item1Label;
    QLineEdit* Item1Edit;
    QLabel* Item2Label;
    QComboBox* Item2ComboBox;
    QWidget* NameTabSheet;
    QWidget* EconomicFlowsTabSheet;
    QWidget* EnvironmentalFlowsTabSheet;
    StringGrid* NameStringGrid;
    StringGrid* EconomicFlowsStringGrid;
    StringGrid* EnvironmentalFlowsStringGrid;

    // Item 2: the entry chosen in the box (entry k - 1 is item k); 0 while none is.
    std::int32_t item2() const;

    void FormShow() override;
    void FormClick() override;
    void PrintButtonClick() override;
    // A heading of a column sorts the rows by it as text; the top-left heading restores them.
    void griddoubleclick(StringGrid* grid, int col, int row) override;

private:
    StringGrid* activegrid() const;
};
