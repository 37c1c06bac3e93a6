// uncertainty/uncertaintyanalysissettingsform.cpp
#include "uncertainty/uncertaintyanalysissettingsform.h"

#include "toolkit/formlayout.h"
#include "toolkit/widgets.h"
#include "uncertainty/uncertaintyrules.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <tuple>

// Builds a small dialog from toolkit helpers and lets one rule govern its OK button: the button
// follows the run count read from the edit. The text goes from RunsEdit through runs() to
// runcountoftext, and RunsEditChange sets the button from the answer at each change of the text.
// The constructor has to create the buttons before its own first call of RunsEditChange, which
// uses OKButton. The layout is applied last, once all widgets exist.
TUncertaintyAnalysisSettingsForm::TUncertaintyAnalysisSettingsForm(QWidget* parent) : TZorForm(parent, "Settings")
{
    AnalyticalRadioButton = new QRadioButton(qt("&Analytical with"));
    AnalyticalComboBox = combo({"first order Taylor expansion"});
    SamplingRadioButton = new QRadioButton(qt("&Sampling with"));
    SamplingRadioButton->setChecked(true);
    RunsEdit = new QLineEdit;
    RunsEdit->setToolTip(qt("Number of Monte Carlo trials"));
    RunsLabel = new QLabel(qt("Monte Carlo runs"));
    RunsLabel->setBuddy(RunsEdit);
    MethodGroupBox = new QGroupBox(qt("Method"));
    auto* method = new QGridLayout(MethodGroupBox);
    method->addWidget(AnalyticalRadioButton, 0, 0);
    method->addWidget(AnalyticalComboBox, 0, 1, 1, 2);
    method->addWidget(SamplingRadioButton, 1, 0);
    method->addWidget(RunsEdit, 1, 1);
    method->addWidget(RunsLabel, 1, 2);

    SamplingResultsLabel = new QLabel(qt("Sa&mpling results"));
    SamplingResultsComboBox = combo({"Parametric, independent", "Non-parametric, independent", "Parametric, dependent",
                                     "Non-parametric, dependent", "Runs"});
    SamplingResultsLabel->setBuddy(SamplingResultsComboBox);
    TabulateGroupBox = group("Tabulate", {SamplingResultsLabel, SamplingResultsComboBox});
    body()->addWidget(MethodGroupBox);
    body()->addWidget(TabulateGroupBox);
    body()->addStretch(1);

    std::tie(OKButton, CancelButton) = okandcancelbuttons();

    connect(AnalyticalRadioButton, &QRadioButton::clicked, this, [this] {
        // The clicked signal comes from a click, not from setChecked, so presetting a button from
        // code moves no focus.
        if (isVisible()) AnalyticalComboBox->setFocus();
    });
    connect(SamplingRadioButton, &QRadioButton::clicked, this, [this] { RunsEdit->setFocus(); });
    connect(RunsEdit, &QLineEdit::textChanged, this, [this] { guarded([this] { RunsEditChange(); }); });
    // The signal fires only on a change, and the new edit is empty: this call is what starts OK
    // disabled.
    RunsEditChange();
    // A small fixed dialog, not the frame's window size.
    setMinimumSize(0, 0);
    resize(minimumSizeHint());
    setformlayout(this, formlayout::dialog);
}

// 0 is free to mean "not accepted" because minimumruns is 2.
std::uint32_t TUncertaintyAnalysisSettingsForm::runs() const { return runcountoftext(str(RunsEdit->text())).value_or(0); }

void TUncertaintyAnalysisSettingsForm::RunsEditChange() { OKButton->setEnabled(runs() != 0); }
