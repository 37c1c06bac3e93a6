// The EcoSpold meta-information editors offscreen, opened as the item editor's "Edit ..." and the
// Edit flow dialog's View open them, the user played by a script; screenshots go to the folder of test pictures.
#include "editors/metainfoform.h"

#include "editors/dataform.h"
#include "editors/editflowform.h"
#include "model/categories.h"
#include "model/status.h"
#include "tests/editors/flowfixture.h"
#include "tests/editors/flowwindows.h"
#include "tests/editors/metainfowindows.h"
#include "toolkit/stringgrid.h"
#include "tests/toolkit/testpictures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

using Shown = ScriptedUiServices::Shown;

// Googletest builds this fixture anew for each test, so changes to P1 or its record never reach
// the next one. The editors and the clock are members so that they last from set-up to the end of
// the test; the clock is what makes the time stamp in the data set test a known text.
struct EcoSpoldEditors : FlowProject {
    InstalledMetaEditors editors;
    FixedClock clock;

    // P1 "steel making" with an EcoSpold record whose unit and location name no project item.
    EcoSpoldEditors()
    {
        // The order matters: the process must exist before it can get a record, and the record
        // must exist before it is filled and before the reference below is bound to it. The
        // assignments through that reference come last so that they override what filling put
        // there.
        processes->insertitem(1);
        processes->item(1).name = "steel making";
        processes->newmetainformation(1, metaformat_ecospold);
        processes->fillmetainformation(1, 0);
        TProcessMetaInformation1& record = *processes->item(1).metainformation1;
        record.unit = "t";
        record.location = "CH";
        record.percent = "5";
        // The three sources carry the different types 1, 4 and 7, so a test can tell whether a row
        // kept its own type when the rows above it are deleted.
        record.sources = {{1, 1, 2001, "Smith", "", "Steel", "1-10"}, {2, 4, 2002, "Jones"}, {3, 7, 2003, "Lee"}};
        record.persons = {{1, "Ann Smith", "Street 1", "", "", "ann@example.org", "ZEF", "NL"}};
        // These two point into the lists above: validator "1" is the number of the one person, and
        // 2 is the number of the second source. The delete test removes source 2 and relies on
        // this reference to it.
        record.proofReadingValidator = "1";
        record.referenceToPublishedSource = 2;
        // Cleared last, whatever the set-up did to it, so that a true flag later in a test can
        // only come from what the test itself did.
        status->modified = false;
    }
    // Looks the record up again at each call, so checks made after an editor has closed see what
    // is stored now. P1 must have a record, as the pointer is dereferenced without a check.
    TProcessMetaInformation1& record() const { return *processes->item(1).metainformation1; }

    // The item editor on P1 with the editor opened by its "Edit ...", `act` playing the user.
    void viewprocess(const std::function<void(TProcessMetaInformation1Form&)>& act)
    {
        // The kind and index are set before FormClick, which reads the item into the form; only
        // then is the button's enabled state meaningful. A failed ASSERT here leaves this helper
        // but not the calling test.
        TDataForm form;
        form.kind = 'P';
        form.processindex = 1;
        form.FormClick();
        ASSERT_TRUE(form.ViewMetaInformationButton->isEnabled());
        bool acted = false;
        // The handler has to be registered before the button is clicked, because the click opens a
        // modal window and does not return until that window closes.
        whenmodal([&](QWidget* modal) {
            auto* editor = qobject_cast<TProcessMetaInformation1Form*>(modal);
            ASSERT_NE(editor, nullptr);
            // Checks inside a handler that never runs would pass silently. This flag, checked
            // after the click, turns an editor that did not open into a failure.
            acted = true;
            act(*editor);
            // If the script left the editor open, as after a refused OK, it is cancelled here;
            // otherwise the modal window would keep the click from returning.
            if (editor->isVisible()) editor->reject();
        });
        form.ViewMetaInformationButtonClick();
        EXPECT_TRUE(acted);
        // Copied out because the item editor is local and is gone when this function returns.
        itemname = str(form.NameEdit->text());
    }
    std::string itemname;   // what the item editor shows after the editor closed
};

// Gives the texts in list order, so a check also covers where an entry stands, such as the "new
// unit ..." entry at the end.
std::vector<std::string> entries(const QComboBox* box)
{
    std::vector<std::string> texts;
    for (int k = 0; k < box->count(); ++k) texts.push_back(str(box->itemText(k)));
    return texts;
}

}  // namespace

TEST_F(EcoSpoldEditors, CancelAddsNoUnitOrRegionAndOkAddsThemWithTheProcessFields)
{
    // The counts are taken before the editor opens. The boxes offer "t" and "CH" although the
    // project has no such items, so unchanged counts after Cancel show that offering a name does
    // not create it.
    const std::int32_t unitcount = units->count;
    const std::int32_t regioncount = regions->count;
    viewprocess([](TProcessMetaInformation1Form& editor) {
        EXPECT_EQ(str(editor.windowTitle()), "Meta-information (EcoSpold)");
        EXPECT_EQ(str(editor.UnitComboBox->currentText()), "t");
        EXPECT_EQ(str(editor.LocationComboBox->currentText()), "CH");
        EXPECT_EQ(entries(editor.UnitComboBox).back(), "new unit ...");
        editor.NameEdit->setText("steel making, changed");
        editor.CancelButton->click();
    });
    EXPECT_EQ(units->count, unitcount);
    EXPECT_EQ(regions->count, regioncount);
    EXPECT_EQ(processes->item(1).name, "steel making");
    EXPECT_FALSE(status->modified);

    viewprocess([](TProcessMetaInformation1Form& editor) {
        editor.NameEdit->setText("steel making, BOF");
        editor.CategoryEdit->setText("production");
        editor.OKButton->click();
    });
    // The new unit is appended, so it is found at the number equal to the count. The region and
    // the stage are checked by name through the numbers stored in the process, which shows that
    // the process was linked to them as well.
    EXPECT_EQ(units->getname(units->count), "t");
    EXPECT_EQ(regions->getname(processes->item(1).region), "CH");
    EXPECT_EQ(stages->getname(processes->item(1).stage), "production");
    EXPECT_EQ(processes->item(1).name, "steel making, BOF");
    EXPECT_EQ(record().percent, "5");   // the mask did not reshape what nobody touched
    EXPECT_EQ(itemname, "steel making, BOF");
    EXPECT_TRUE(status->modified);
}

TEST_F(EcoSpoldEditors, LockedProcessOpensWithOkDisabledWhateverTheNumber)
{
    // The lock has to be set before the editor opens. The number 12 would be acceptable by itself,
    // so OK staying disabled after it shows that a change of number does not lift the lock.
    processes->item(1).locked = 1;
    viewprocess([](TProcessMetaInformation1Form& editor) {
        EXPECT_FALSE(editor.OKButton->isEnabled());
        editor.NumberEdit->setText("12");
        EXPECT_FALSE(editor.OKButton->isEnabled());
        // Calls accept directly, past the disabled button, as another route to OK would. The
        // editor must refuse and stay open; the helper then cancels it.
        editor.accept();
        EXPECT_TRUE(editor.isVisible());
    });
    processes->item(1).locked = 0;
    viewprocess([](TProcessMetaInformation1Form& editor) {
        // On an unlocked process the number alone decides: "1a" is no whole number and disables
        // OK, and "1" enables it again.
        editor.NumberEdit->setText("1a");
        EXPECT_FALSE(editor.OKButton->isEnabled());
        editor.NumberEdit->setText("1");
        EXPECT_TRUE(editor.OKButton->isEnabled());
    });
}

TEST_F(EcoSpoldEditors, OkWithABadSourceYearSaysSoAndStoresNothing)
{
    viewprocess([this](TProcessMetaInformation1Form& editor) {
        editor.NameEdit->setText("renamed");
        // Cells is indexed by column, then row, and row 0 holds the headings. Column 4 of row 2 is
        // therefore the year of the second source, sources[1], which is stored as 2002.
        editor.SourcesStringGrid->griddata().Cells[4][2] = "19x5";
        editor.OKButton->click();
        // The refused OK leaves the window open with exactly one warning, which quotes the bad
        // text; the helper closes it afterwards.
        EXPECT_TRUE(editor.isVisible());
        EXPECT_EQ(user.texts(Shown::warning), std::vector<std::string>{"'19x5' is not a valid integer value"});
    });
    // The new name was valid in itself, yet it is not stored either: OK stores everything or
    // nothing, so a bad year in one row also holds back the other fields.
    EXPECT_EQ(record().name, "steel making");
    EXPECT_EQ(record().sources[1].year, 2002);
    EXPECT_FALSE(status->modified);
}

TEST_F(EcoSpoldEditors, MaskEditsStoreAnEmptyCasNumberAndKeepUntouchedTexts)
{
    record().CASNumber = "007440-89-6";
    TProcessMetaInformation1Form editor;
    // The editor works on this view, a set of texts, and not on the record. The unit and location
    // are passed to the name lists so that the boxes can offer them although they are no project
    // items.
    const ProcessMeta1View view = processmeta1view(record());
    editor.fill(view, metanamelists(view.unit, view.location));
    EXPECT_EQ(str(editor.CASNumberMaskEdit->text()), "007440-89-6");
    // QLineEdit's setText clears the modified flag, so the flag must be set after the text and not
    // before it. The emptied number must then come back as an empty text, without remains of the
    // mask, while the untouched percentage comes back as "5".
    editor.CASNumberMaskEdit->setText("");
    editor.CASNumberMaskEdit->setModified(true);   // as typing leaves it
    const ProcessMeta1View read = editor.read();
    EXPECT_EQ(read.texts[static_cast<std::size_t>(Meta1Text::casnumber)], "");
    EXPECT_EQ(read.texts[static_cast<std::size_t>(Meta1Text::percent)], "5");
    EXPECT_EQ(str(editor.CASNumberLabel->toolTip()), "SpoldID 502");
    EXPECT_EQ(str(editor.NameEdit->placeholderText()), "");

    // A filled text is never cut to the length typing may reach, and shows its start.
    TProcessMetaInformation1 longer = record();
    longer.name = std::string(100, 'x');
    longer.generalComment = "Start of a comment " + std::string(500, 'y');
    editor.fill(processmeta1view(longer), metanamelists("kg", "NL"));
    // Both texts are far longer than a short field needs, and the name must come back with all 100
    // characters. The cursor at 0 makes the field show the start of the text; setting a text would
    // otherwise leave it at the end in a line edit.
    EXPECT_EQ(editor.read().texts[static_cast<std::size_t>(Meta1Text::name)].size(), 100U);
    EXPECT_EQ(editor.GeneralCommentEdit->cursorPosition(), 0);
    EXPECT_EQ(editor.NameEdit->cursorPosition(), 0);
}

TEST_F(EcoSpoldEditors, SourceAndPersonListsFollowAddsEditsAndDeletes)
{
    TProcessMetaInformation1Form editor;
    const ProcessMeta1View view = processmeta1view(record());
    editor.fill(view, metanamelists(view.unit, view.location));
    // FormShow comes after fill, since the number lists and their current entries are built from
    // the rows that fill puts into the grids.
    editor.FormShow();
    EXPECT_EQ(entries(editor.ReferenceToPublishedSourceComboBox), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(str(editor.ReferenceToPublishedSourceComboBox->currentText()), "2");
    EXPECT_EQ(str(editor.ProofReadingValidatorComboBox->currentText()), "1");

    whenmodal([](QWidget* modal) {
        auto* dialog = qobject_cast<TSourceMetaInformationForm*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(str(dialog->SourceTypeComboBox->currentText()), "0 (Undefined)");
        dialog->NumberEdit->setText("4");
        // The type entries start with "0 (Undefined)", so index 3 is type 3, which the grid later
        // shows as "3 (Separate publication)".
        dialog->SourceTypeComboBox->setCurrentIndex(3);
        dialog->FirstAuthorEdit->setText("Brown");
        dialog->OKButton->click();
    });
    editor.AddSourceButtonClick();
    // The list of numbers is rebuilt after the add, and the reference to source 2 must be found
    // again in the new list rather than fall back to the first entry.
    EXPECT_EQ(entries(editor.ReferenceToPublishedSourceComboBox), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(str(editor.ReferenceToPublishedSourceComboBox->currentText()), "2");

    // Deleting the second source moves the third up with its type; the published-source list
    // no longer offers its number, and the reference to it is gone with it.
    editor.SourcesStringGrid->griddata().Row = 2;
    // The answer is queued before the click, because the question is asked and answered within the
    // click.
    user.answerbutton(DialogButton::ok);
    editor.DeleteSourceButtonClick();
    EXPECT_EQ(user.texts(Shown::question).back(), "Delete source 2?");
    const ProcessMeta1View read = editor.read();
    ASSERT_EQ(read.sources.size(), 3U);
    // The rows are now 1, 3 and 4. Index 1 holds the former third source with its type 7, and
    // index 2 the one just added, so the rows moved up whole.
    EXPECT_EQ(read.sources[1][1], "7 (Questionnaires)");
    EXPECT_EQ(read.sources[2][1], "3 (Separate publication)");
    EXPECT_EQ(read.sources[2][2], "Brown");
    EXPECT_EQ(entries(editor.ReferenceToPublishedSourceComboBox), (std::vector<std::string>{"1", "3", "4"}));
    EXPECT_EQ(str(editor.ReferenceToPublishedSourceComboBox->currentText()), "");

    whenmodal([](QWidget* modal) {
        auto* dialog = qobject_cast<TPersonMetaInformationForm*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->NumberEdit->setText("5");
        dialog->NameEdit->setText("Eve");
        dialog->OKButton->click();
    });
    editor.DataEntryByPersonComboBox->setCurrentIndex(0);   // the user's choice survives the add
    editor.AddPersonButtonClick();
    // The new number 5 must reach the person lists of the other roles too, and not just the one
    // the user last changed.
    EXPECT_EQ(entries(editor.ProofReadingValidatorComboBox), (std::vector<std::string>{"1", "5"}));
    EXPECT_EQ(entries(editor.DataGeneratorAndPublicationPersonComboBox), (std::vector<std::string>{"1", "5"}));
    EXPECT_EQ(str(editor.DataEntryByPersonComboBox->currentText()), "1");
    EXPECT_EQ(str(editor.ProofReadingValidatorComboBox->currentText()), "1");
}

TEST_F(EcoSpoldEditors, NewUnitEntryAddsTheUnitEvenWhenItsNameIsCancelled)
{
    TProcessMetaInformation1Form editor;
    editor.fill(processmeta1view(record()), metanamelists("kg", "NL"));
    const std::int32_t count = units->count;
    // Queued for the question about the new unit's name. The unit is added before the question is
    // asked, so cancelling leaves it with its default name.
    user.answercancel();
    // A change made by setCurrentIndex does not emit activated, the signal of a user's choice, so
    // the handler is called by hand afterwards.
    editor.UnitComboBox->setCurrentIndex(editor.UnitComboBox->count() - 1);
    editor.UnitComboBoxChange();
    EXPECT_EQ(units->count, count + 1);
    EXPECT_EQ(units->getname(units->count), "new unit");
    EXPECT_EQ(str(editor.UnitComboBox->currentText()), "new unit");
    // The entry for adding stays last behind the unit it has just made, so another unit can be
    // added in the same way.
    EXPECT_EQ(entries(editor.UnitComboBox).back(), "new unit ...");
}

TEST_F(EcoSpoldEditors, DataSetInformationKeepsItsTypeAndStampsNowInIsoText)
{
    TDataSetInformationForm dialog;
    // The dialog's data is set before FormShow, which fills the controls from it; accept later
    // writes the controls back into the same member, where the checks below read it.
    dialog.datasetinformation = datasetinformationview(record().datasetinformation);
    dialog.datasetinformation.version = "1.00";
    dialog.FormShow();
    EXPECT_EQ(str(dialog.TypeComboBox->currentText()), "1 (Unit process)");
    EXPECT_FALSE(dialog.TypeComboBox->isEnabled());
    dialog.TimeStampNowButtonClick();
    // The text comes from the fixed clock and ends with the minutes, without seconds or a time
    // zone.
    EXPECT_EQ(str(dialog.TimeStampEdit->text()), "2024-05-06T07:08");
    dialog.VersionMaskEdit->setText("");
    dialog.VersionMaskEdit->setModified(true);
    dialog.accept();
    EXPECT_EQ(dialog.datasetinformation.timestamp, "2024-05-06T07:08");
    EXPECT_EQ(dialog.datasetinformation.version, "");
    // The type box is disabled, so type 1 must survive the trip through the dialog unchanged.
    EXPECT_EQ(dialog.datasetinformation.type, 1);
}

TEST_F(EcoSpoldEditors, CategoryIsShownWithoutProcessFieldsAndOkStoresNothing)
{
    categories->insertitem(1);
    categories->item(1).name = "climate change";
    categories->newmetainformation(1, metaformat_ecospold);
    categories->fillmetainformation(1);
    TDataForm form;
    form.kind = 'C';
    form.categoryindex = 1;
    form.FormClick();
    whenmodal([](QWidget* modal) {
        auto* editor = qobject_cast<TProcessMetaInformation1Form*>(modal);
        ASSERT_NE(editor, nullptr);
        // Checks isHidden rather than isVisible: isHidden tells whether the widget itself was
        // hidden, while isVisible is also false for a widget on a tab page that is not in front.
        for (QWidget* hidden : std::initializer_list<QWidget*>{
                 editor->InfrastructureProcessCheckBox, editor->IncludedProcessesEdit, editor->FormulaLabel,
                 editor->CASNumberMaskEdit, editor->StatisticalClassificationEdit, editor->TechnologyGroupBox})
            EXPECT_TRUE(hidden->isHidden());
        EXPECT_EQ(str(editor->NumberEdit->text()), "");   // a category shows no number
        EXPECT_TRUE(editor->NameEdit->isReadOnly());
        EXPECT_FALSE(editor->AddSourceButton->isEnabled());
        // setText works on a read-only field, so the text does differ from the stored name when OK
        // is clicked. The unchanged name and modified flag afterwards show that OK discards it for
        // a category.
        editor->NameEdit->setText("global warming");
        editor->OKButton->click();
    });
    form.ViewMetaInformationButtonClick();
    EXPECT_EQ(categories->item(1).metainformation1->name, "climate change");
    EXPECT_FALSE(status->modified);
}

TEST_F(EcoSpoldEditors, FlowViewReadsABadInfrastructureTextAsFalseAndHidesTheBoxOfEnvironmentalFlows)
{
    const std::int32_t steel = economic("steel");
    economicflows->newmetainformation(steel, metaformat_ecospold);
    economicflows->fillmetainformation(steel);
    // Neither true nor false, so the view must choose a value and report it. The flow is otherwise
    // complete, which leaves this text as the one reason for a warning.
    economicflows->item(steel).metainformation1->infrastructureProcess = "maybe";
    {
        TEditFlowForm form;
        form.kind = 'G';
        form.index = steel;
        form.FormClick();
        ASSERT_TRUE(form.ViewMetaInformationButton->isEnabled());
        whenmodal([](QWidget* modal) {
            auto* editor = qobject_cast<TFlowMetaInformation1Form*>(modal);
            ASSERT_NE(editor, nullptr);
            EXPECT_FALSE(editor->InfrastructureProcessCheckBox->isChecked());
            // The box is unchecked but still shown: a bad text changes the value and does not take
            // the field away.
            EXPECT_FALSE(editor->InfrastructureProcessCheckBox->isHidden());
            editor->NameEdit->setText("steel, low-alloyed");
            editor->OKButton->click();
        });
        form.ViewMetaInformationButtonClick();
        EXPECT_EQ(str(form.NameEdit->text()), "steel, low-alloyed");
    }
    // Exactly one warning is expected over the whole visit, so opening gives it once and OK does
    // not repeat it.
    EXPECT_EQ(user.texts(Shown::warning),
              std::vector<std::string>{
                  "'maybe' is not a valid boolean value: the infrastructure process is read as FALSE"});
    // OK writes the value that the box showed, so the unreadable text is replaced by "FALSE" in
    // the record, and the name goes to the flow as well.
    EXPECT_EQ(economicflows->item(steel).metainformation1->infrastructureProcess, "FALSE");
    EXPECT_EQ(economicflows->item(steel).name, "steel, low-alloyed");
    EXPECT_TRUE(status->modified);

    const std::int32_t air = environmental("carbon dioxide");
    environmentalflows->newmetainformation(air, metaformat_ecospold);
    environmentalflows->fillmetainformation(air);
    TEditFlowForm form;
    form.kind = 'E';
    form.index = air;
    form.FormClick();
    whenmodal([](QWidget* modal) {
        auto* editor = qobject_cast<TFlowMetaInformation1Form*>(modal);
        ASSERT_NE(editor, nullptr);
        EXPECT_TRUE(editor->InfrastructureProcessCheckBox->isHidden());
        editor->CancelButton->click();
    });
    form.ViewMetaInformationButtonClick();
}

TEST_F(EcoSpoldEditors, EveryPageAndDialogShowsItsControlsWholeInsideItsWindow)
{
    // A picture for the eye of a window whose every control lies whole inside it.
    const auto shot = [](TZorForm& window, const std::string& name) {
        // The picture is for a person to look at; the check on the next line is what fails when a
        // control is cut off by the window's edge.
        const QImage picture = window.screenshot();
        expectinsidewindow(window);
        EXPECT_TRUE(picture.save(testpicture(name)));
    };
    TProcessMetaInformation1Form editor;
    const ProcessMeta1View view = processmeta1view(record());
    editor.fill(view, metanamelists(view.unit, view.location));
    editor.FormShow();
    // In the order of the tabs, since the page number picks both the tab and the name of its
    // picture.
    const char* names[] = {"process", "modelling", "administrative"};
    for (int page = 0; page < 3; ++page) {
        editor.PageControl->setCurrentIndex(page);
        shot(editor, std::string("metainfo-ecospold-") + names[page] + ".png");
    }
    TSourceMetaInformationForm source;
    source.fill(view.sources[0]);
    shot(source, "metainfo-ecospold-source.png");
    TDataSetInformationForm information;
    information.datasetinformation = view.datasetinformation;
    information.FormShow();
    shot(information, "metainfo-ecospold-datasetinformation.png");
    TFlowMetaInformation1Form flow;
    std::string warning;
    flow.fill(flowmeta1view(newflowmetainformation1(true), true, warning), metanamelists("kg", "NL"));
    shot(flow, "metainfo-ecospold-flow.png");
    TPersonMetaInformationForm person;
    person.fill(view.persons[0]);
    shot(person, "metainfo-ecospold-person.png");
}
