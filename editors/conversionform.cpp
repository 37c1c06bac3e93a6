/*
 * Runs the dialog that shows one value and its uncertainty parameter in a chosen representation.
 * Each choice fills both edits anew from the stored numbers, which stay untouched until OK reads
 * the texts back. The formulas and domain checks belong to the conversion functions; here their
 * refusal becomes a warning.
 */
#include "editors/conversionform.h"

#include "editors/conversion.h"
#include "editors/smalldialogsform.h"
#include "numerics/errors.h"
#include "toolkit/formlayout.h"
#include "toolkit/uiservices.h"
#include "toolkit/widgets.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

TConversionForm::TConversionForm(QWidget* parent) : TZorForm(parent, "Conversion of uncertainty parameters")
{
    // The index of an entry is cast to Representation, so the names must keep the order of the
    // enum.
    RepresentationComboBox = combo(representationnames());
    // The labels and texts of the representation come with the fields (FormShow).
    Par1Label = new QLabel;
    Par2Label = new QLabel;
    Par1Edit = new QLineEdit;
    Par2Edit = new QLineEdit;
    Par1Label->setBuddy(Par1Edit);
    Par2Label->setBuddy(Par2Edit);
    auto* form = new QFormLayout;
    form->addRow(buddylabel("&Representation", RepresentationComboBox), RepresentationComboBox);
    form->addRow(Par1Label, Par1Edit);
    form->addRow(Par2Label, Par2Edit);
    midpointnote = new QLabel;
    midpointnote->setWordWrap(true);
    midpointnote->hide();
    form->addRow(midpointnote);
    body()->addLayout(form);

    okcancelbuttons(buttonrow(), OKButton, CancelButton);
    // This signal also comes when the user picks the current entry again, which puts the shown
    // texts back over what was typed.
    connect(RepresentationComboBox, &QComboBox::activated, this,
            [this] { guarded([this] { RepresentationComboBoxChange(); }); });
    dialogsize(this, std::max(300, captionwidth(this)), 150);
}

void TConversionForm::FormShow()
{
    {
        const QSignalBlocker quiet(RepresentationComboBox);
        RepresentationComboBox->setCurrentIndex(static_cast<int>(Representation::own));
    }
    RepresentationComboBoxChange();
}

void TConversionForm::accept()
{
    // OK reads the edits first and closes only when they convert.
    guarded([this] { OKButtonClick(); });
}

// A note shown below the fields wraps over lines the dialog's first, fixed size has no room for;
// without it the dialog takes that size again.
void TConversionForm::grow_to_contents()
{
    // Recorded once, at the first display, because setFixedHeight below changes what height()
    // returns; a later reading could take the grown height for the base.
    if (m_baseheight == 0) m_baseheight = height();
    // Brings the layout up to date with the note's new text and visibility before its height is
    // asked for.
    layout()->activate();
    const int needed = hasHeightForWidth() ? heightForWidth(width()) : sizeHint().height();
    setFixedHeight(std::max(m_baseheight, needed));
}

void TConversionForm::showrepresentation(Representation representation)
{
    // Comes first because it can throw; the labels and edits then still show the representation
    // before.
    const ConversionFields shown = conversionfields(distribution, representation, value, parameter);
    Par1Label->setText(qt(shown.label1));
    Par2Label->setText(qt(shown.label2));
    Par1Edit->setText(qt(shown.text1));
    Par2Edit->setText(qt(shown.text2));
    const std::string note = conversionnote(distribution, representation);
    midpointnote->setText(qt(note));
    midpointnote->setVisible(!note.empty());
    grow_to_contents();
}

void TConversionForm::RepresentationComboBoxChange()
{
    // A box with no current entry has index -1, which counts as the own representation.
    const int chosen = std::max(RepresentationComboBox->currentIndex(), 0);
    try {
        showrepresentation(static_cast<Representation>(chosen));
    } catch (const EInvalidArgument& e) {
        // The stored numbers have no form in this representation; every number has the own one.
        {
            const QSignalBlocker quiet(RepresentationComboBox);
            RepresentationComboBox->setCurrentIndex(static_cast<int>(Representation::own));
        }
        // A lognormal value of 0 asked for in "Mathematics" ends up here. The fields are filled
        // before the warning, so the own form already stands in the dialog when the message
        // appears.
        showrepresentation(Representation::own);
        showwarning(e.what());
    }
}

void TConversionForm::OKButtonClick()
{
    const int chosen = std::max(RepresentationComboBox->currentIndex(), 0);
    try {
        const ConvertedParameters back = keptparameters(distribution, static_cast<Representation>(chosen), value,
                                                        parameter, str(Par1Edit->text()), str(Par2Edit->text()));
        // Assigned only after both numbers have converted, so a refusal leaves the stored pair as
        // it was.
        value = back.value;
        parameter = back.parameter;
    } catch (const EInvalidArgument& e) {
        showwarning(e.what());
        return;
    }
    // The base class is named because a plain accept() would lead back to this method.
    QDialog::accept();
}
