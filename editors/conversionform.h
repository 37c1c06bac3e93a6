// editors/conversionform.h: the dialog that shows a coefficient's value and uncertainty parameter
// in another representation (TConversionForm) and reads them back on OK.
#pragma once

#include "editors/conversion.h"
#include "toolkit/zorform.h"

#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TConversionForm : public TZorForm {
    Q_OBJECT
public:
    explicit TConversionForm(QWidget* parent = nullptr);

    // Set before showing (distribution 1..4), in the program's own representation; after OK
    // they hold the numbers read back from the chosen representation.
    int distribution = 1;
    float value = 0;
    float parameter = 0;

    QComboBox* RepresentationComboBox;
    QLabel* Par1Label;
    QLabel* Par2Label;
    QLineEdit* Par1Edit;
    QLineEdit* Par2Edit;
    QLabel* midpointnote;   // beside the fields of a form that moves the value (conversionnote)
    QPushButton* OKButton;
    QPushButton* CancelButton;

    // Opens on the program's own representation of the fields.
    void FormShow() override;
    // Shows the stored value and parameter in the chosen representation; what was typed in the
    // one before is dropped. A representation the numbers have no form in is refused with a
    // message, and the box goes back to the program's own.
    void RepresentationComboBoxChange();
    // Reads both edits back; a number outside the representation's domain is refused with a
    // message and the dialog stays open. Texts left as shown keep the numbers they show.
    void OKButtonClick();
    void accept() override;

private:
    void grow_to_contents();
    void showrepresentation(Representation representation);
    int m_baseheight = 0;   // the fixed height the dialog opened with
};
