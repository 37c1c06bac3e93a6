// editors/adduncertaintyform.h: the dialog "Add uncertainty" (TAddUncertaintyForm): one
// distribution and one coefficient of variation for every non-zero entry of the matrices ticked,
// with a preview of the distribution for a value of 1.
#pragma once

#include "editors/adduncertainty.h"
#include "toolkit/zorform.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TAddUncertaintyForm : public TZorForm {
    Q_OBJECT
public:
    explicit TAddUncertaintyForm(QWidget* parent = nullptr);

    // In the order of UncertainMatrices.
    std::array<QCheckBox*, uncertainmatricescount> MatrixCheckBoxes{};
    QCheckBox* OverrideCheckBox;
    QComboBox* DistributionComboBox;
    QLabel* CVLabel;
    QLineEdit* CVEdit;
    QLabel* DistributionImage;
    QPushButton* OKButton;
    QPushButton* CancelButton;

    // The choice the controls hold now.
    AddUncertaintyChoice choice() const;

    void FormClick() override;
    // Applies the choice and closes; OK and Enter come here through accept().
    void OKButtonClick();
    void accept() override;
    void showdistr();
};

// The main window's "Add uncertainty" command.
void openadduncertainty();
