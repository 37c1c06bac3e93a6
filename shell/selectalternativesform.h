// shell/selectalternativesform.h: the window "Select alternatives" (TSelectAlternativesForm):
// which alternatives are calculated and which is the reference of comparative analysis, and
// the item editor on one of them. The client edition opens it as "Select chains or fossil
// reference". The grid shows any number of alternatives through a model that makes a cell
// only when it is drawn.
#pragma once

#include "toolkit/zorform.h"

#include <cstdint>
#include <vector>

class QGroupBox;
class QPushButton;

class TSelectAlternativesForm : public TZorForm {
    Q_OBJECT
public:
    explicit TSelectAlternativesForm(QWidget* parent = nullptr);

    // Whether the group "Alternative" is shown; for the whole run, on at each creation only for
    // the scientist.
    static bool details;
    // The column the rows are sorted by (0: list order); for the whole run.
    static int sortcolumn;

    StringGrid* AlternativesStringGrid;
    QGroupBox* SelectionGroupBox;
    QGroupBox* ReferenceGroupBox;
    QGroupBox* AlternativeGroupBox;
    QPushButton* SelectAllButton;
    QPushButton* UnselectAllButton;
    QPushButton* SelectButton;
    QPushButton* SelectReferenceButton;
    QPushButton* ClearReferenceButton;
    QPushButton* EditAlternativeButton;
    QPushButton* NewAlternativeButton;

    void FormClick() override;
    void FormShow() override;
    void PrintButtonClick() override;
    void SelectAllButtonClick();
    void UnselectAllButtonClick();
    void SelectButtonClick();
    void SelectReferenceButtonClick();
    void ClearReferenceButtonClick();
    void EditAlternativeButtonClick();
    void NewAlternativeButtonClick();
    // A data row: as Select; the heading row: sort by that column.
    void AlternativesStringGridDblClick(int col, int row);

    // The alternative of the selected row, 0 none.
    std::int32_t rowalternative() const;

protected:
    void griddoubleclick(StringGrid* grid, int col, int row) override;

private:
    std::vector<std::int32_t> m_order;   // the alternative of each data row
};
