// calc/impactresultsform.h: the window "Impact assessment results"
// (TImpactAssessmentResultsForm), twin of the inventory results window: for one alternative and
// the current family, the classification of the flows, the characterisation, normalisation and
// weighting results, a short information page and the characterisation matrices.
#pragma once

#include "calc/inventoryresultsform.h"

class TImpactAssessmentResultsForm : public ResultsFormBase {
    Q_OBJECT
public:
    explicit TImpactAssessmentResultsForm(QWidget* parent = nullptr, ItemFactsSource facts = projectitemfacts);

    std::uint32_t alternative = 1;   // active number, from 1
    std::int32_t alternativeitem = 0;
    std::int32_t category = 1;       // entry of the category combo, from 1

    QWidget* ClassificationTabSheet;     // "C&lassification"
    QWidget* CharacterisationTabSheet;   // "C&haracterisation"
    QWidget* NormalisationTabSheet;      // "&Normalisation"
    QWidget* WeightingTabSheet;          // "&Weighting"
    QWidget* MatricesTabSheet;           // "&Matrices"

    // "C&lassification"
    QLabel* CategoryLabel;
    QComboBox* CategoryComboBox;
    QGroupBox* CategoryGroupBox;
    QPushButton* NextCategoryButton;
    QPushButton* PreviousCategoryButton;
    StringGrid* ClassificationStringGrid;
    QGroupBox* EnvFlowsGroupBox;
    QCheckBox* ResourcesCheckBox;
    QCheckBox* EmissionsCheckBox;
    QCheckBox* AbsentCheckBox;
    // "C&haracterisation"
    StringGrid* CharacterisationStringGrid;
    QGroupBox* CharacterisationAnalyzeGroupBox;
    QPushButton* CharacterisationContributionsButton;
    QPushButton* CharacterisationComparisonButton;
    QPushButton* CharacterisationUncertaintiesButton;
    // "&Normalisation"
    StringGrid* NormalisationStringGrid;
    QGroupBox* UnitGroupBox;
    QButtonGroup* UnitRadioGroup;   // 0 "&Year", 1 "&Day", 2 "&Hour", 3 "&Second"
    QGroupBox* NormalisationAnalyzeGroupBox;
    QPushButton* NormalisationContributionsButton;
    QPushButton* NormalisationComparisonButton;
    QPushButton* GraphButton;
    QPushButton* NormalisationUncertaintiesButton;
    // "&Weighting"
    StringGrid* WeightingStringGrid;
    QGroupBox* WeightingAnalyzeGroupBox;
    QPushButton* WeightingContributionsButton;
    QPushButton* WeightingComparisonButton;
    QPushButton* WeightingUncertaintiesButton;
    // "In&formation"
    QPlainTextEdit* InformationMemo;
    QGroupBox* CalculationsGroupBox;
    QPushButton* FamilyButton;
    // "&Matrices"
    MatrixPageControls Matrices;

    void FormCreate();
    void FormClick() override;
    void PrintButtonClick() override;
    void CalculateButtonClick() override;
    void FamilyButtonClick();
    void GraphButtonClick();
    // Level 3 characterisation, 4 normalisation, 5 weighting.
    void ContributionsButtonClick(int level);
    void ComparisonButtonClick(int level);
    void UncertaintiesButtonClick(int level);
    // The normalisation page's Contributions follows the category of the current row.
    void NormalisationStringGridClick();
    void CategoryComboBoxKeyPress(char key);
    void griddoubleclick(StringGrid* grid, int col, int row) override;

private:
    void fillclassification();
    void fillcharacterisation();
    void fillnormalisation();
    void fillweighting();
    void fillinformation();
    // The selected category whose label stands in the current row of the grid; 0 none.
    std::uint32_t rowcategory(const StringGrid* grid) const;
};
