// Add uncertainty offscreen: which boxes the project allows, when OK may be pressed, the preview
// and OK applying the choice.
#include "editors/adduncertaintyform.h"

#include "tests/editors/familiesproject.h"
#include "tests/toolkit/testpictures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

namespace {

TEST(TAddUncertaintyForm, OKWaitsForADistributionAMatrixAndACV)
{
    FamiliesProject project;
    TAddUncertaintyForm form;
    EXPECT_FALSE(form.OKButton->isEnabled());
    EXPECT_FALSE(form.CVEdit->isEnabled());
    form.MatrixCheckBoxes[static_cast<std::size_t>(UncertainMatrices::categoryweights)]->setChecked(true);
    // The list index is the distribution code itself, as the 4 read back from the matrix after OK
    // shows; index 0 is no distribution.
    form.DistributionComboBox->setCurrentIndex(4);
    EXPECT_TRUE(form.CVEdit->isEnabled());
    EXPECT_FALSE(form.OKButton->isEnabled());   // CV 0
    form.CVEdit->setText("0.5");
    form.FormClick();
    // An assertion that ends the test, because click() on a disabled button does nothing and the
    // checks after it would mislead.
    ASSERT_TRUE(form.OKButton->isEnabled());
    form.screenshot().save(testpicture("adduncertainty.png"));
    form.OKButton->click();
    EXPECT_EQ(familydata->weightmatrixdistr.getelement(1, 2), 4U);
    // The weight here is 3, yet the parameter is sqrt(ln 1.25), as for any other value under code
    // 4.
    EXPECT_NEAR(familydata->weightmatrixunc.getelement(1, 2), 0.47238, 5e-6);
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST(TAddUncertaintyForm, WithoutFamiliesTheirBoxesAreDisabled)
{
    // The plain project has no families, unlike FamiliesProject, so boxes 4 and 5 are off while
    // the process data keep box 0 on.
    EditorProject project;
    TAddUncertaintyForm form;
    EXPECT_TRUE(form.MatrixCheckBoxes[0]->isEnabled());
    EXPECT_FALSE(form.MatrixCheckBoxes[4]->isEnabled());
    EXPECT_FALSE(form.MatrixCheckBoxes[5]->isEnabled());
}

}  // namespace
