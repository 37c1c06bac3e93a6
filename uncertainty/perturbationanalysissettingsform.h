// uncertainty/perturbationanalysissettingsform.h: the dialog "Settings"
// (TPerturbationAnalysisSettingsForm) of the perturbation window: the method (analytical, or
// numerical with a step Delta), the limit below which multipliers are not tabulated and the
// layout (list or matrix). OK stands enabled only while Delta is one the numerical method can
// apply.
#pragma once

#include "toolkit/zorform.h"
#include "uncertainty/perturbation.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

class TPerturbationAnalysisSettingsForm : public TZorForm {
    Q_OBJECT
public:
    explicit TPerturbationAnalysisSettingsForm(QWidget* parent = nullptr);

    QGroupBox* MethodGroupBox;
    QRadioButton* AnalyticalRadioButton;   // "&Analytical (using first order Taylor expansion)"
    QRadioButton* NumericalRadioButton;    // "&Numerical with Delta = ", checked at creation
    QLineEdit* DeltaEdit;
    QGroupBox* SuppressGroupBox;
    QSpinBox* SuppressSpinEdit;            // 0 .. 50 tenths
    QLabel* SuppressLabel;                 // "/10"
    QGroupBox* TabulateRadioGroup;         // "&List", "&Matrix"
    QButtonGroup* TabulateButtons;
    QPushButton* OKButton;
    QPushButton* CancelButton;

    // The controls from the settings, and the settings from the controls (after OK).
    void show(const PerturbationSettings& settings);
    PerturbationSettings settings() const;
    // DeltaEdit enabled with the numerical method; OK only while its text is a Delta.
    void FormClick() override;
};
