/*
 * Runs the modal editor for one coefficient and the pedigree dialog it opens. editvalue copies the
 * caller's fields into the form, FormShow puts them in the controls, and the caller's copy changes
 * only after OK. Each edit of the value, parameter or distribution goes through ValueEditChange,
 * which decides whether OK is enabled and then lets FormClick arrange the groups and redraw the
 * density plot. That order matters, because the plot reads the state of the OK button. The
 * conversion and meta-information dialogs write to the form's own fields at once, so Cancel in the
 * editor still drops their results.
 */
#include "editors/valueeditorform.h"

#include "editors/conversion.h"
#include "editors/conversionform.h"
#include "editors/smalldialogsform.h"
#include "editors/valueeditor.h"
#include "model/flows.h"
#include "model/itemlabel.h"
#include "model/settings.h"
#include "toolkit/formlayout.h"
#include "toolkit/globals.h"
#include "toolkit/qtcanvas.h"
#include "toolkit/uiservices.h"
#include "toolkit/widgets.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

bool valuedetails = false;

namespace {

// The picture of the density plot.
constexpr int plotwidth = 420;
constexpr int plotheight = 380;

// Setting the layout makes the box the parent of the widgets already added to it, so those may be
// created without a parent.
QGroupBox* groupof(const char* title, QLayout* content)
{
    auto* box = new QGroupBox(QString::fromUtf8(title));
    box->setLayout(content);
    return box;
}

}  // namespace

// Builds the controls group by group, then the two columns, and connects the signals last. The
// field values are not known yet; FormShow fills them in.
TEditValueAndUncertaintyForm::TEditValueAndUncertaintyForm(QWidget* parent)
    : TZorForm(parent, "Edit value and uncertainty")
{
    FlowEdit = new QLineEdit;
    FlowEdit->setReadOnly(true);
    FlowLabel = buddylabel("Flow", FlowEdit);

    ValueEdit = new QLineEdit;
    ValueEdit->setToolTip(QStringLiteral("Enter value of parameter"));
    UnitEdit = new QLineEdit;
    UnitEdit->setReadOnly(true);
    auto* valuerow = new QHBoxLayout;
    valuerow->addWidget(ValueEdit, 1);
    valuerow->addWidget(UnitEdit, 1);
    ValueGroupBox = groupof("Value and unit", valuerow);

    DistributionComboBox = combo(distributionnames());
    Parameter1Edit = new QLineEdit;
    ParameterLabel = buddylabel("&Parameter", Parameter1Edit);
    ConversionButton = button("Conversion ...", "Convert uncertainty parameter to or from a different representation");
    auto* uncertainty = new QFormLayout;
    uncertainty->addRow(buddylabel("&Distribution", DistributionComboBox), DistributionComboBox);
    uncertainty->addRow(ParameterLabel, Parameter1Edit);
    uncertainty->addRow(ConversionButton);
    UncertaintyGroupBox = groupof("Uncertainty", uncertainty);

    MetaInformationFormatComboBox = combo(metaformatnames());
    MetaInformationButton = button("&View", "");
    auto* meta = new QFormLayout;
    meta->addRow(buddylabel("&Format", MetaInformationFormatComboBox), MetaInformationFormatComboBox);
    meta->addRow(MetaInformationButton);
    MetaInformationGroupBox = groupof("Meta-information", meta);

    EditFlowPropertiesButton =
        button("Edit ...", "Edit flow properties, e.g., when the name or unit of the flow is incorrect");
    auto* flow = new QVBoxLayout;
    flow->addWidget(EditFlowPropertiesButton);
    FlowPropertiesGroupBox = groupof("Flow properties", flow);

    DistributionImage = new QLabel;
    // The label has exactly the size at which showdistr renders, so the picture is neither scaled
    // nor cut.
    DistributionImage->setFixedSize(plotwidth, plotheight);

    auto* left = new QVBoxLayout;
    left->addWidget(FlowLabel);
    left->addWidget(FlowEdit);
    for (QWidget* group : {static_cast<QWidget*>(ValueGroupBox), static_cast<QWidget*>(UncertaintyGroupBox),
                           static_cast<QWidget*>(MetaInformationGroupBox),
                           static_cast<QWidget*>(FlowPropertiesGroupBox)})
        left->addWidget(group);
    left->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addLayout(left, 1);
    row->addWidget(DistributionImage, 0, Qt::AlignTop);
    body()->addLayout(row);

    okcancelbuttons(buttonrow(), OKButton, CancelButton);
    // Without settings the details start hidden; with them only viewmode 2 shows them.
    valuedetails = programsettings != nullptr && programsettings->viewmode == 2;
    buttonrow()->addWidget(detailsbutton(valuedetails));

    // One handler serves all three inputs, since whether OK is allowed depends on their
    // combination and not on the field just edited.
    const auto changed = [this] { guarded([this] { ValueEditChange(); }); };
    // textEdited comes only from typing, not from setText, so filling the edits in FormShow or
    // FormClick does not start the handler again.
    connect(ValueEdit, &QLineEdit::textEdited, this, changed);
    connect(Parameter1Edit, &QLineEdit::textEdited, this, changed);
    connect(DistributionComboBox, &QComboBox::activated, this, changed);
    // Activated also when the entry shown is chosen again, as the click of the old box was.
    connect(MetaInformationFormatComboBox, &QComboBox::activated, this,
            [this] { guarded([this] { MetaInformationFormatComboBoxChange(); }); });
    onclick(ConversionButton, [this] { ConversionButtonClick(); });
    onclick(MetaInformationButton, [this] { MetaInformationButtonClick(); });
    onclick(EditFlowPropertiesButton, [this] { EditFlowPropertiesButtonClick(); });

    dialogsize(this, 198, 209);
}

void TEditValueAndUncertaintyForm::accept()
{
    // OK stores the fields first.
    guarded([this] { OKButtonClick(); });
}

void TEditValueAndUncertaintyForm::FormShow()
{
    FlowEdit->setText(qt(flowtext));
    setedithint(FlowEdit, false);
    UnitEdit->setText(qt(unittext));
    setedithint(UnitEdit, false);
    // The text is kept beside the number it was made from, so that keptnumber can later tell an
    // untouched edit from a changed one.
    m_shownvalue = numtostrfull(value);
    ValueEdit->setText(qt(m_shownvalue));
    {
        const QSignalBlocker quiet(DistributionComboBox);
        // A distribution above 4 selects entry 4: a stored 7 gives min(7, 4) = 4, and a stored 2
        // stays 2.
        DistributionComboBox->setCurrentIndex(std::min<int>(distribution, 4));
    }
    m_shownparameter = numtostrfull(parameter);
    Parameter1Edit->setText(qt(m_shownparameter));
    {
        const QSignalBlocker quiet(MetaInformationFormatComboBox);
        MetaInformationFormatComboBox->setCurrentIndex(metaformatstart(metainformationtext));
    }
    // An empty text stands for no meta-information, so there is nothing to view until a format is
    // chosen.
    MetaInformationButton->setEnabled(!metainformationtext.empty());
    // Only a flow whose display name begins with its label can be edited from here.
    Titemlabel label;
    parseitemlabel(itemlabelprefix(flowtext), label);
    // These are the kinds that EditFlowPropertiesButtonClick has a branch for: G and W are looked
    // up in economicflows, E in environmentalflows. Keep the two lists equal, because a kind
    // without a branch there does nothing.
    EditFlowPropertiesButton->setEnabled(label.kind == 'G' || label.kind == 'W' || label.kind == 'E');
    ValueEdit->setFocus();
    ValueEdit->selectAll();
    // Must come after all controls are filled: it validates their texts, not the fields, and then
    // sets the layout and plot through FormClick.
    ValueEditChange();
}

// Takes the visibility and smallest size from valueeditorlayout, applies them to the groups and
// then fixes the window at a size that holds what is left visible. It can run any number of times,
// as it starts by lifting the limits of the previous call.
void TEditValueAndUncertaintyForm::FormClick()
{
    const int chosen = DistributionComboBox->currentIndex();
    // A coefficient without uncertainty passes distribution 0, whatever the hidden combo box
    // holds.
    const ValueEditorLayout sizes =
        valueeditorlayout(showdetails(), withuncertainty, withmetainformation, withuncertainty ? chosen : 0);
    UncertaintyGroupBox->setVisible(sizes.uncertaintyvisible);
    MetaInformationGroupBox->setVisible(sizes.metainformationvisible);
    FlowPropertiesGroupBox->setVisible(sizes.flowpropertiesvisible);
    DistributionImage->setVisible(sizes.densityvisible);
    if (withuncertainty) {
        // Entry 0 has no parameter, so its label, edit and conversion are disabled.
        const bool spread = chosen > 0;
        ParameterLabel->setEnabled(spread);
        Parameter1Edit->setEnabled(spread);
        ConversionButton->setEnabled(spread);
        ParameterLabel->setText(qt(parameterlabel(chosen)));
        // This replaces what was typed: going from entry 2 with "1.5" to entry 0 and back to 2
        // leaves "0" in the edit.
        if (!spread) Parameter1Edit->setText(QStringLiteral("0"));
        if (sizes.densityvisible) showdistr();
    }
    // The sizes are the least the window takes; larger fonts make it larger, never cut.
    setMinimumSize(0, 0);
    // Undoes the minimum and maximum that setFixedSize set on the previous call, before the layout
    // is measured again.
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Showing or hiding a widget normally reaches the layout through a later event. Activating it
    // here makes the size hint count the groups as they are now.
    layout()->activate();
    const QSize hint = sizeHint();
    // As wide as the caption its caller gives it, too.
    setFixedSize(std::max({sizes.width, hint.width(), captionwidth(this)}), std::max(sizes.height, hint.height()));
}

// OK is set before FormClick runs, because showdistr draws a curve only while OK is enabled. In
// the other order the plot would follow the previous input.
void TEditValueAndUncertaintyForm::ValueEditChange()
{
    OKButton->setEnabled(valueinputsvalid({str(ValueEdit->text()), str(Parameter1Edit->text()), allowzero,
                                           withuncertainty, DistributionComboBox->currentIndex()}));
    FormClick();
}

void TEditValueAndUncertaintyForm::OKButtonClick()
{
    // accept() can be called without a click on the button, so the disabled state is tested here
    // too; invalid input then leaves the dialog open.
    if (!OKButton->isEnabled()) return;
    // Both numbers are worked out before any field is assigned, so an exception in between leaves
    // the fields as they were.
    const float newvalue = keptnumber(str(ValueEdit->text()), m_shownvalue, value);
    float newparameter = parameter;
    const int chosen = DistributionComboBox->currentIndex();
    if (withuncertainty)
        newparameter = chosen == 0 ? 0 : keptnumber(str(Parameter1Edit->text()), m_shownparameter, parameter);
    value = newvalue;
    if (withuncertainty) {
        distribution = static_cast<std::uint8_t>(chosen);
        parameter = newparameter;
    }
    // Named with its class on purpose: a plain accept() would call the override above, which calls
    // this method again.
    QDialog::accept();
}

void TEditValueAndUncertaintyForm::ConversionButtonClick()
{
    // The dialog starts from what the edits show now, not from the last stored fields. An edit
    // left alone passes its kept number.
    TConversionForm conversion(this);
    conversion.distribution = DistributionComboBox->currentIndex();
    conversion.value = keptnumber(str(ValueEdit->text()), m_shownvalue, value);
    conversion.parameter = keptnumber(str(Parameter1Edit->text()), m_shownparameter, parameter);
    if (conversion.exec() == QDialog::Accepted) {
        // Stored in the form's fields before the editor's own OK. The distribution is not read
        // back.
        value = conversion.value;
        parameter = conversion.parameter;
        // Number and shown text change together. With an old text here, keptnumber would compare
        // the edit with a text that no longer belongs to the number.
        m_shownvalue = numtostrfull(value);
        m_shownparameter = numtostrfull(parameter);
        ValueEdit->setText(qt(m_shownvalue));
        Parameter1Edit->setText(qt(m_shownparameter));
    }
    ValueEditChange();
}

void TEditValueAndUncertaintyForm::MetaInformationButtonClick()
{
    // The text is split into scores and comment for the dialog and joined again after its OK;
    // Cancel leaves metainformationtext untouched.
    const MetaInformationText split = splitmetainformation(metainformationtext);
    TDataMetaInformation1Form pedigreeform(this);
    pedigreeform.setpedigree(split.pedigree, split.comment);
    if (pedigreeform.exec() == QDialog::Accepted)
        metainformationtext = joinmetainformation(pedigreeform.pedigree(), pedigreeform.comment());
}

void TEditValueAndUncertaintyForm::MetaInformationFormatComboBoxChange()
{
    // A format above entry 0 has the text made by metatextforformat from the present one. Entry 0
    // means no meta-information, so it clears the text, and asks first if there is one to lose.
    if (MetaInformationFormatComboBox->currentIndex() > 0) {
        metainformationtext = metatextforformat(metainformationtext);
    } else if (!metainformationtext.empty()) {
        if (askconfirmation("This will delete the present meta-information for this flow.")) {
            metainformationtext.clear();
        } else {
            // Refused: the text stays, so the box goes back to entry 1 and does not show "none"
            // beside an existing text.
            const QSignalBlocker quiet(MetaInformationFormatComboBox);
            MetaInformationFormatComboBox->setCurrentIndex(1);
        }
    }
    MetaInformationButton->setEnabled(!metainformationtext.empty());
}

void TEditValueAndUncertaintyForm::EditFlowPropertiesButtonClick()
{
    Titemlabel label;
    parseitemlabel(itemlabelprefix(flowtext), label);
    bool edited = false;
    if (label.kind == 'G' || label.kind == 'W') {
        edited = economicflows->edititem(label.number, false, "");
        // The name is fetched again after the edit, because flowtext is what the dialog shows and
        // what the label is parsed from next time.
        flowtext = economicflows->getdisplayname(label.number);
    } else if (label.kind == 'E') {
        edited = environmentalflows->edititem(label.number, false, "");
        flowtext = environmentalflows->getdisplayname(label.number);
    } else {
        return;
    }
    // The callback is optional. It has to run before FormShow, so that the controls show the
    // fields as it left them.
    if (edited && reload) reload(*this);
    FormShow();
}

void TEditValueAndUncertaintyForm::showdistr()
{
    // The texts are parsed with the program's decimal separator; a text that is no number gives an
    // empty optional and no curve.
    const std::optional<float> v = parse_num(str(ValueEdit->text()), DecimalSeparator);
    const std::optional<float> p = parse_num(str(Parameter1Edit->text()), DecimalSeparator);
    // Only inputs that OK would take are drawn; any other leaves the picture white.
    DensityCurve curve;
    if (OKButton->isEnabled() && v && p) curve = densitycurve(DistributionComboBox->currentIndex(), *v, *p);
    DistributionImage->setPixmap(QPixmap::fromImage(
        renderpicture(plotwidth, plotheight, [&curve](Canvas& image) { drawdensity(image, curve); })));
}

bool editvalue(ValueEditorFields& fields, QWidget* parent)
{
    TEditValueAndUncertaintyForm form(parent);
    // Copies only the ValueEditorFields part of the form. allowzero is a member of the form itself
    // and keeps its default false here.
    static_cast<ValueEditorFields&>(form) = fields;
    form.setWindowTitle(qt(fields.caption));
    if (form.exec() != QDialog::Accepted) return false;
    // The reverse copy, reached only after OK, takes the same part back and leaves out the
    // widgets.
    fields = form;
    return true;
}

// ---- the pedigree dialog

TDataMetaInformation1Form::TDataMetaInformation1Form(QWidget* parent)
    : TZorForm(parent, "Meta-information (EcoSpold)")
{
    CommentEdit = new QLineEdit;
    auto* comment = new QFormLayout;
    comment->addRow(buddylabel("Comment", CommentEdit), CommentEdit);
    body()->addLayout(comment);
    auto* scores = new QFormLayout;
    // Box k belongs to row k of pedigreerows and to score[k]; setpedigree and pedigree rely on the
    // same order.
    for (std::size_t k = 0; k < 6; ++k) {
        const PedigreeRow& row = pedigreerows()[k];
        // With "-" in front, the index of an entry is the score itself: index 0 is no score and
        // index 3 is score 3.
        std::vector<std::string> entries{"-"};
        entries.insert(entries.end(), row.scores.begin(), row.scores.end());
        QComboBox* box = combo(entries);
        // The box shows the start of a score; its list shows every text whole.
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(48);
        int widest = 0;
        for (const std::string& entry : entries)
            widest = std::max(widest, box->fontMetrics().horizontalAdvance(qt(entry)));
        // The list is made as wide as its longest text plus 40 pixels: 500 gives 540. The closed
        // box keeps its shorter width.
        box->view()->setMinimumWidth(widest + 40);
        box->setToolTip(qt(row.label));
        PedigreeComboBoxes[k] = box;
        scores->addRow(buddylabel(row.label, box), box);
    }
    auto* pedigree = new QGroupBox(QStringLiteral("Pedigree"));
    pedigree->setLayout(scores);
    body()->addWidget(pedigree);
    okcancelbuttons(buttonrow(), OKButton, CancelButton);
    dialogsize(this, 520, 300);
}

void TDataMetaInformation1Form::setpedigree(const Tpedigree& pedigree, const std::string& comment)
{
    for (std::size_t k = 0; k < 6; ++k)
        PedigreeComboBoxes[k]->setCurrentIndex(pedigree.score[k] <= 5 ? pedigree.score[k] : 0);
    CommentEdit->setText(qt(comment));
}

Tpedigree TDataMetaInformation1Form::pedigree() const
{
    Tpedigree result;
    // currentIndex is -1 when nothing is selected; without the max the cast to an unsigned byte
    // would turn that into 255.
    for (std::size_t k = 0; k < 6; ++k)
        result.score[k] = static_cast<std::uint8_t>(std::max(0, PedigreeComboBoxes[k]->currentIndex()));
    return result;
}

std::string TDataMetaInformation1Form::comment() const { return str(CommentEdit->text()); }
