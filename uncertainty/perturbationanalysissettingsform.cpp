// uncertainty/perturbationanalysissettingsform.cpp
#include "uncertainty/perturbationanalysissettingsform.h"

#include "toolkit/formlayout.h"
#include "toolkit/numtext.h"
#include "toolkit/widgets.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include <tuple>

// Builds a small dialog that carries one PerturbationSettings value to and from its controls. The
// caller fills the controls with show() and reads them back with settings(). In between, clicks
// and edits of the Delta text run FormClick(), which recomputes from the controls alone what is
// enabled, so no state is kept beside the widgets.
TPerturbationAnalysisSettingsForm::TPerturbationAnalysisSettingsForm(QWidget* parent) : TZorForm(parent, "Settings")
{
    AnalyticalRadioButton = new QRadioButton(qt("&Analytical (using first order Taylor expansion)"));
    NumericalRadioButton = new QRadioButton(qt("&Numerical with Delta = "));
    NumericalRadioButton->setChecked(true);
    DeltaEdit = new QLineEdit;
    DeltaEdit->setToolTip(qt("Number of Monte Carlo trials"));
    MethodGroupBox = new QGroupBox(qt("Method"));
    auto* method = new QGridLayout(MethodGroupBox);
    method->addWidget(AnalyticalRadioButton, 0, 0, 1, 2);
    method->addWidget(NumericalRadioButton, 1, 0);
    method->addWidget(DeltaEdit, 1, 1);

    SuppressSpinEdit = new QSpinBox;
    SuppressSpinEdit->setRange(0, 50);
    SuppressSpinEdit->setValue(5);
    SuppressSpinEdit->setToolTip(qt("Do not tabulate multipliers lower than this limit"));
    // The spin box holds whole tenths: the initial 5 reads as 5/10, a limit of 0.5, and the top of
    // the range, 50, as 5.
    SuppressLabel = new QLabel(qt("/10"));
    auto* limit = new QWidget;
    auto* line = new QHBoxLayout(limit);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(SuppressSpinEdit);
    line->addWidget(SuppressLabel);
    line->addStretch(1);
    SuppressGroupBox = group("Suppress below", {limit});

    TabulateButtons = new QButtonGroup(this);
    TabulateRadioGroup = radiogroup("Tabulate", {"&List", "&Matrix"}, TabulateButtons);
    TabulateRadioGroup->setToolTip(qt("Choose what is to be tabulated"));

    body()->addWidget(MethodGroupBox);
    body()->addWidget(SuppressGroupBox);
    body()->addWidget(TabulateRadioGroup);
    body()->addStretch(1);

    std::tie(OKButton, CancelButton) = okandcancelbuttons();

    onclick(AnalyticalRadioButton, [this] { FormClick(); });
    onclick(NumericalRadioButton, [this] { FormClick(); });
    connect(TabulateButtons, &QButtonGroup::idClicked, this, [this] { guarded([this] { FormClick(); }); });
    connect(DeltaEdit, &QLineEdit::textChanged, this, [this] { guarded([this] { FormClick(); }); });
    // No signal has fired yet, so the enabled states are set here once.
    FormClick();
    // A small fixed dialog, not the frame's window size.
    setMinimumSize(0, 0);
    resize(minimumSizeHint());
    setformlayout(this, formlayout::dialog);
}

void TPerturbationAnalysisSettingsForm::show(const PerturbationSettings& settings)
{
    {
        // Setting the text would otherwise run FormClick() while the radio buttons still show the
        // previous method; the one call at the end sees all controls filled.
        const QSignalBlocker quiet(DeltaEdit);
        DeltaEdit->setText(qt(numtostrfull(settings.delta)));
    }
    AnalyticalRadioButton->setChecked(settings.analytical);
    NumericalRadioButton->setChecked(!settings.analytical);
    SuppressSpinEdit->setValue(settings.suppress);
    // Button 1 is the matrix and 0 the list; settings() relies on the same ids.
    TabulateButtons->button(settings.matrix ? 1 : 0)->setChecked(true);
    FormClick();
}

PerturbationSettings TPerturbationAnalysisSettingsForm::settings() const
{
    PerturbationSettings s;
    s.analytical = AnalyticalRadioButton->isChecked();
    // A text that gives no Delta leaves the default that a fresh PerturbationSettings holds, not
    // the value last passed to show().
    s.delta = deltaoftext(str(DeltaEdit->text())).value_or(s.delta);
    s.suppress = SuppressSpinEdit->value();
    s.matrix = TabulateButtons->checkedId() == 1;
    return s;
}

void TPerturbationAnalysisSettingsForm::FormClick()
{
    DeltaEdit->setEnabled(NumericalRadioButton->isChecked());
    // The same parser as in settings() decides, so a text that enables OK is also one that
    // settings() can read.
    OKButton->setEnabled(deltaoftext(str(DeltaEdit->text())).has_value());
}
