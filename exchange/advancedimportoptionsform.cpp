/*
 * Lets the user edit an ImportOptions in a modal dialog made of nested group boxes.
 * editimportoptions drives it in a fixed order: the controls are built, showoptions copies the
 * options into them, exec runs the dialog, and readoptions copies the controls back. The two
 * copying methods mirror each other, so an option added to one needs its counterpart in the other.
 * The waste strings are not part of that path; they are edited in the program options window,
 * opened from here.
 */
#include "exchange/advancedimportoptionsform.h"

#include "shell/programoptionsform.h"
#include "toolkit/formlayout.h"
#include "toolkit/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Each line of the memo is one entry, so wrapping is off: a long entry cannot be taken for two.
QPlainTextEdit* editmemo(QWidget* parent)
{
    auto* memo = new QPlainTextEdit(parent);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setMaximumHeight(memo->fontMetrics().lineSpacing() * 4 + 12);
    return memo;
}

// The lines of a memo, an empty last line (after a final line end) not counted.
std::vector<std::string> editlines(const QPlainTextEdit* memo)
{
    const QString text = memo->toPlainText();
    // Splitting an empty text would give one empty string, so an empty memo returns no entries
    // here. Empty lines between others are kept: "x", an empty line and "y" give three entries.
    if (text.isEmpty()) return {};
    std::vector<std::string> lines;
    for (const QString& line : text.split('\n')) lines.push_back(str(line));
    return lines;
}

}  // namespace

TAdvancedImportOptionsForm::TAdvancedImportOptionsForm(QWidget* parent) : TZorForm(parent, "Advanced import options")
{
    // The order of the items counts: showoptions and readoptions take index 1 for the comma.
    DecimalSeparatorComboBox = combo({".", ","});
    EmptyCellsCheckBox = checkbox("Empty cells", true);
    SpaceCheckBox = checkbox("Space", true);
    XCheckBox = checkbox("Begin with X or x or #", true);
    HyphenCheckBox = checkbox("Hyphen", true);
    auto* zero = group("Treat as zero", {EmptyCellsCheckBox, SpaceCheckBox, XCheckBox, HyphenCheckBox});
    // The group box must exist before its memo, which takes it as parent and is then added to its
    // layout.
    ZeroStringsMemo = editmemo(zero);
    zero->layout()->addWidget(ZeroStringsMemo);
    // The index of the chosen item is itself the stored value of override: 0 never, 1 always, 2
    // only zeros. Reordering the items would change what stored options mean.
    OverrideComboBox = combo({"Never", "Always", "Only zeros"});
    OverrideWarningCheckBox = checkbox("Show warning", false);
    auto* override = new QGroupBox("Override existing values");
    auto* overridelayout = new QFormLayout(override);
    overridelayout->addRow("Override", OverrideComboBox);
    overridelayout->addRow(OverrideWarningCheckBox);
    auto* numbers = new QGroupBox("Numbers");
    auto* numberslayout = new QVBoxLayout(numbers);
    auto* separator = new QFormLayout;
    separator->addRow("Decimal separator", DecimalSeparatorComboBox);
    numberslayout->addLayout(separator);
    numberslayout->addWidget(zero);
    numberslayout->addWidget(override);

    RemoveQuotesCheckBox = checkbox("Remove \"quotes\"", true);
    IgnoreRegionsCheckBox = checkbox("Ignore [regions]", true);
    auto* names = group("Names", {RemoveQuotesCheckBox, IgnoreRegionsCheckBox});

    MatchCodesCheckBox = checkbox("Use codes to match items", true);
    IgnoreSpacesCheckBox = checkbox("Ignore spaces ( )", true);
    IgnoreHyphensCheckBox = checkbox("Ignore hyphens (-)", true);
    IgnoreCaseCheckBox = checkbox("Ignore case (a=A)", true);
    MissingXCheckBox = checkbox("Begin with X or x", false);
    MissingHashCheckBox = checkbox("Begin with #", true);
    // These three boxes and the two of the next group share the one tolerance byte, though they
    // stand in separate groups.
    auto* tolerant = group("Tolerant matching", {IgnoreSpacesCheckBox, IgnoreHyphensCheckBox, IgnoreCaseCheckBox});
    auto* missing = group("Treat as missing code", {MissingXCheckBox, MissingHashCheckBox});
    MissingCodesMemo = editmemo(missing);
    missing->layout()->addWidget(MissingCodesMemo);
    auto* codes = group("Codes", {MatchCodesCheckBox, tolerant, missing});

    WasteBeginCheckBox = checkbox("Begin with \"waste\"", true);
    WasteContainsCheckBox = checkbox("Contain a waste string", false);
    EditWasteStringsButton = button("Edit ...", "Edit the waste strings");
    auto* waste = group("Mark as waste", {WasteBeginCheckBox, WasteContainsCheckBox, EditWasteStringsButton});
    auto* classes = group("Classes", {waste});

    auto* grid = new QGridLayout;
    grid->addWidget(numbers, 0, 0, 2, 1);
    grid->addWidget(codes, 0, 1, 2, 1);
    grid->addWidget(names, 0, 2);
    grid->addWidget(classes, 1, 2);
    body()->addLayout(grid);
    buttonrow()->addWidget(closebutton());
    onclick(EditWasteStringsButton, [this] { EditWasteStringsButtonClick(); });
    setformlayout(this, formlayout::dialog);
    adjustSize();
}

void TAdvancedImportOptionsForm::showoptions(const ImportOptions& o)
{
    DecimalSeparatorComboBox->setCurrentIndex(o.decimalseparator == ',' ? 1 : 0);
    EmptyCellsCheckBox->setChecked(o.emptyiszero);
    SpaceCheckBox->setChecked(o.spaceiszero);
    XCheckBox->setChecked(o.xiszero);
    HyphenCheckBox->setChecked(o.hypheniszero);
    // appendPlainText adds after what is there, so the memo is emptied first; a second call would
    // otherwise double the list.
    ZeroStringsMemo->clear();
    for (const std::string& line : o.zerostrings) ZeroStringsMemo->appendPlainText(qt(line));
    // A value above 2 has no item, so nothing is selected (-1); readoptions then leaves the stored
    // value alone.
    OverrideComboBox->setCurrentIndex(o.override <= 2 ? o.override : -1);
    OverrideWarningCheckBox->setChecked(o.overridewarning);
    RemoveQuotesCheckBox->setChecked(o.removequotes);
    IgnoreRegionsCheckBox->setChecked(o.ignoreregions);
    MatchCodesCheckBox->setChecked(o.matchcodes);
    IgnoreSpacesCheckBox->setChecked(o.tolerance & codeflag::removeblanks);
    IgnoreHyphensCheckBox->setChecked(o.tolerance & codeflag::removehyphens);
    IgnoreCaseCheckBox->setChecked(o.tolerance & codeflag::uppercase);
    MissingXCheckBox->setChecked(o.tolerance & codeflag::xgivesnokey);
    MissingHashCheckBox->setChecked(o.tolerance & codeflag::hashgivesnokey);
    MissingCodesMemo->clear();
    for (const std::string& line : o.missingcodes) MissingCodesMemo->appendPlainText(qt(line));
    WasteBeginCheckBox->setChecked(o.wastebegin);
    WasteContainsCheckBox->setChecked(o.wastecontains);
}

void TAdvancedImportOptionsForm::readoptions(ImportOptions& o) const
{
    o.decimalseparator = DecimalSeparatorComboBox->currentIndex() == 1 ? ',' : '.';
    o.emptyiszero = EmptyCellsCheckBox->isChecked();
    o.spaceiszero = SpaceCheckBox->isChecked();
    o.xiszero = XCheckBox->isChecked();
    o.hypheniszero = HyphenCheckBox->isChecked();
    o.zerostrings = editlines(ZeroStringsMemo);
    if (OverrideComboBox->currentIndex() >= 0) o.override = static_cast<std::uint16_t>(OverrideComboBox->currentIndex());
    o.overridewarning = OverrideWarningCheckBox->isChecked();
    o.removequotes = RemoveQuotesCheckBox->isChecked();
    o.ignoreregions = IgnoreRegionsCheckBox->isChecked();
    o.matchcodes = MatchCodesCheckBox->isChecked();
    // Rebuilt from zero so that a cleared box also clears its bit; a bit without a box here is
    // lost. With only spaces and case ticked, the result is removeblanks | uppercase.
    o.tolerance = 0;
    const std::pair<QCheckBox*, std::uint8_t> bits[] = {
        {IgnoreSpacesCheckBox, codeflag::removeblanks}, {IgnoreHyphensCheckBox, codeflag::removehyphens},
        {IgnoreCaseCheckBox, codeflag::uppercase},      {MissingXCheckBox, codeflag::xgivesnokey},
        {MissingHashCheckBox, codeflag::hashgivesnokey}};
    for (const auto& [box, bit] : bits)
        if (box->isChecked()) o.tolerance = static_cast<std::uint8_t>(o.tolerance | bit);
    o.missingcodes = editlines(MissingCodesMemo);
    o.wastebegin = WasteBeginCheckBox->isChecked();
    o.wastecontains = WasteContainsCheckBox->isChecked();
}

// Runs modally on top of this dialog and touches none of its controls, so the import options being
// edited stay as they are.
void TAdvancedImportOptionsForm::EditWasteStringsButtonClick()
{
    TProgramOptionsForm form(this);
    for (QWidget* page : {form.UserInterfacePage, form.VisualSettingsPage, form.WarningsPage, form.StoragePage})
        form.setpagevisible(page, false);
    form.showpage(form.WasteStringsPage);
    form.exec();
}

void editimportoptions(QWidget* parent, ImportOptions& options)
{
    TAdvancedImportOptionsForm form(parent);
    form.showoptions(options);
    // The result is ignored. The form lives on the stack, so its controls are still there to be
    // read after it closes.
    form.exec();
    form.readoptions(options);
}
