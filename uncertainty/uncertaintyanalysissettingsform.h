// uncertainty/uncertaintyanalysissettingsform.h: the dialog "Settings"
// (TUncertaintyAnalysisSettingsForm) of the uncertainty window: the method (first-order
// expansion or Monte Carlo runs), the number of runs and the form of the sampling results.
// OK stands enabled only while the run count is one the calculation accepts.
#pragma once

#include "toolkit/zorform.h"

#include <cstdint>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

class TUncertaintyAnalysisSettingsForm : public TZorForm {
    Q_OBJECT
public:
    explicit TUncertaintyAnalysisSettingsForm(QWidget* parent = nullptr);

    QGroupBox* MethodGroupBox;
    QRadioButton* AnalyticalRadioButton;   // "&Analytical with"
    QComboBox* AnalyticalComboBox;         // "first order Taylor expansion"
    QRadioButton* SamplingRadioButton;     // "&Sampling with", checked at creation
    QLineEdit* RunsEdit;
    QLabel* RunsLabel;                     // "Monte Carlo runs"
    QGroupBox* TabulateGroupBox;
    QLabel* SamplingResultsLabel;
    QComboBox* SamplingResultsComboBox;
    QPushButton* OKButton;
    QPushButton* CancelButton;

    // The run count of RunsEdit; 0 while the text is none the calculation accepts.
    std::uint32_t runs() const;
    void RunsEditChange();
};
