/*
 * Collects the matrices, the distribution and the coefficient of variation, and previews the
 * result before applying it. The constructor's connections lead each change of a matrix box, the
 * distribution or the CV to FormClick, which settles the CV edit, then OK, then the picture, in
 * that order, since the picture depends on whether OK is enabled. OK and Enter pass through accept
 * to OKButtonClick, which reads the controls afresh through choice.
 */
#include "editors/adduncertaintyform.h"

#include "editors/smalldialogsform.h"
#include "toolkit/formlayout.h"
#include "toolkit/numtext.h"
#include "toolkit/qtcanvas.h"
#include "toolkit/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

constexpr int plotwidth = 300;
constexpr int plotheight = 240;

}  // namespace

TAddUncertaintyForm::TAddUncertaintyForm(QWidget* parent) : TZorForm(parent, "Add uncertainty")
{
    // The entries must follow the order of UncertainMatrices: the same index k picks the caption,
    // the availability and the box that choice reads back.
    const std::array<std::pair<const char*, const char*>, uncertainmatricescount> boxes{{
        {"&Technology matrix", "Add uncertainty to the technology matrix"},
        {"&Intervention matrix", "Add uncertainty to the intervention matrix"},
        {"&Characterisation matrix", "Add uncertainty to the characterisation matrix"},
        {"&Total matrix", "Add uncertainty to the matrix with totals"},
        {"Category tot&als", "Add uncertainty to the matrix with category totals"},
        {"Category &weights", "Add uncertainty to the matrix with category weights"},
    }};
    auto* left = new QVBoxLayout;
    const std::array<bool, uncertainmatricescount> available = uncertainmatricesavailable();
    for (std::size_t k = 0; k < boxes.size(); ++k) {
        QCheckBox* box = checkbox(boxes[k].first, false);
        box->setToolTip(boxes[k].second);
        box->setEnabled(available[k]);
        MatrixCheckBoxes[k] = box;
        left->addWidget(box);
    }
    OverrideCheckBox = checkbox("&Override present uncertainties", true);
    OverrideCheckBox->setToolTip("If unchecked, presently defined uncertainties will be preserved");
    left->addWidget(OverrideCheckBox);
    DistributionComboBox = combo(distributionnames());
    auto* distributionlabel = new QLabel("&Distribution");
    distributionlabel->setBuddy(DistributionComboBox);
    CVEdit = new QLineEdit("0");
    CVEdit->setToolTip("Enter uncertainty for parameter in terms of coefficient of variation");
    CVLabel = new QLabel("C&V");
    CVLabel->setBuddy(CVEdit);
    auto* entries = new QGridLayout;
    entries->addWidget(distributionlabel, 0, 0);
    entries->addWidget(DistributionComboBox, 0, 1);
    entries->addWidget(CVLabel, 1, 0);
    entries->addWidget(CVEdit, 1, 1);
    left->addLayout(entries);
    left->addStretch(1);
    DistributionImage = new QLabel;
    DistributionImage->setFixedSize(plotwidth, plotheight);
    auto* content = new QHBoxLayout;
    content->addLayout(left);
    content->addWidget(DistributionImage);
    body()->addLayout(content);

    // The buttons must exist before FormClick runs at the end of the constructor, since it sets
    // the state of OKButton.
    okcancelbuttons(buttonrow(), OKButton, CancelButton);

    for (QCheckBox* box : MatrixCheckBoxes) connect(box, &QCheckBox::toggled, this, [this] { guarded([this] { FormClick(); }); });
    connect(DistributionComboBox, &QComboBox::currentIndexChanged, this, [this] { guarded([this] { FormClick(); }); });
    // Qt emits textEdited for the user's typing and not for setText, so the reset to "0" in
    // FormClick does not come back here.
    connect(CVEdit, &QLineEdit::textEdited, this, [this] { guarded([this] { FormClick(); }); });
    DistributionComboBox->setCurrentIndex(0);
    setformlayout(this, formlayout::dialog);
    FormClick();
}

// A disabled box counts as not chosen, ticked or not. A CV that cannot be read becomes 0 here;
// FormClick judges the text itself, so such a choice does not enable OK.
AddUncertaintyChoice TAddUncertaintyForm::choice() const
{
    AddUncertaintyChoice c;
    for (std::size_t k = 0; k < uncertainmatricescount; ++k)
        c.matrices[k] = MatrixCheckBoxes[k]->isEnabled() && MatrixCheckBoxes[k]->isChecked();
    c.distribution = DistributionComboBox->currentIndex();
    c.cv = cvfromtext(str(CVEdit->text())).value_or(0);
    c.overridepresent = OverrideCheckBox->isChecked();
    return c;
}

void TAddUncertaintyForm::FormClick()
{
    // Index 0 is the "-" entry and -1 means no selection; both disable the CV edit and put it back
    // to "0".
    const bool none = DistributionComboBox->currentIndex() <= 0;
    CVLabel->setEnabled(!none);
    CVEdit->setEnabled(!none);
    if (none && CVEdit->text() != "0") {
        const QSignalBlocker quiet(CVEdit);
        CVEdit->setText("0");
    }
    OKButton->setEnabled(adduncertaintyready(choice(), str(CVEdit->text())));
    showdistr();
}

void TAddUncertaintyForm::showdistr()
{
    const AddUncertaintyChoice c = choice();
    DensityCurve curve;   // not drawable: the empty plot area
    // An enabled OK means the distribution is 1 to 4 and the CV is above 0, so the preview gets
    // usable parameters.
    if (OKButton->isEnabled()) curve = adduncertaintypreview(c.distribution, c.cv);
    DistributionImage->setPixmap(QPixmap::fromImage(
        renderpicture(plotwidth, plotheight, [&curve](Canvas& image) { drawdensity(image, curve); })));
}

void TAddUncertaintyForm::OKButtonClick()
{
    // The matrices are written before the dialog closes; an exception from adduncertainty skips
    // the close. QDialog::accept is named in full because the form's own accept would call this
    // method again.
    adduncertainty(choice());
    QDialog::accept();
}

void TAddUncertaintyForm::accept()
{
    if (!OKButton->isEnabled()) return;   // Enter while OK is disabled changes nothing
    guarded([this] { OKButtonClick(); });
}

void openadduncertainty()
{
    TAddUncertaintyForm form(mainwindow());
    form.exec();
}
