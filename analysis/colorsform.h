// analysis/colorsform.h: the dialog "Colors" (TColorsForm) of the flow chart page: for one
// colour at a time, the processes, economic flows and stages that carry it, with Add and
// Delete. It changes the colour codes the structural window holds (analysis/flowchartpage.h);
// they take effect at the chart's next Calculate.
#pragma once

#include "analysis/flowchartpage.h"
#include "toolkit/zorform.h"

#include <cstdint>

class QButtonGroup;
class QPushButton;
class StringGrid;

class TColorsForm : public TZorForm {
    Q_OBJECT
public:
    TColorsForm(QWidget* parent, FlowchartColours& colours);

    QButtonGroup* ColorRadioGroup;   // "Red", "Blue", "Green", "Yellow"
    StringGrid* ColorStringGrid;
    QPushButton* AddEconomicFlowButton;
    QPushButton* AddProcessButton;
    QPushButton* AddStageButton;
    QPushButton* DeleteSelectedButton;
    QPushButton* DeleteAllButton;

    // The code of the chosen colour: radio index + 1.
    std::uint32_t code() const;

    // Lists the items of the chosen colour.
    void FormShow() override;
    void FormClick() override { FormShow(); }
    void AddProcessButtonClick();
    void AddEconomicFlowButtonClick();
    void DeleteSelectedButtonClick();
    void DeleteAllButtonClick();

private:
    FlowchartColours& m_colours;
};
