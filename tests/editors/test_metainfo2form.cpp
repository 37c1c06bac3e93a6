// The ELCD meta-information windows offscreen on a small ELCD folder, the user played by a script:
// the reference dialog's Select and New, the source editor reading and saving, the process editor
// through the item editor, and the flow editor's lists; screenshots go to the folder of test pictures.
#include "editors/metainfo2form.h"

#include "editors/dataform.h"
#include "model/status.h"
#include "tests/editors/flowfixture.h"
#include "tests/editors/flowwindows.h"
#include "tests/editors/metainfowindows.h"
#include "toolkit/stringgrid.h"
#include "tests/toolkit/testpictures.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace fs = std::filesystem;
using testfiles::slurp;

namespace {

using Shown = ScriptedUiServices::Shown;

// GoogleTest builds a new fixture object for each test, so a file one test removes, adds or links
// in `folder` does not reach the next. The clock stands still, which lets a test expect the exact
// time stamped on a new data set.
struct ElcdEditors : FlowProject {
    InstalledMetaEditors editors;
    FixedClock clock;
    ElcdFolder folder;

    // Plays one use of the Select button without showing the dialog, and returns what its boxes
    // hold afterwards. `start` is what the boxes hold before the click, so after a refused file
    // the result should equal `start`.
    ReferenceEdits select(char kind, const std::string& file, const ReferenceEdits& start = {})
    {
        TReference2Form form;
        form.kind = kind;
        form.fill(start);
        // The answer is queued before the click because the handler asks for the file name while
        // it runs.
        user.answertext(file);
        form.SelectButtonClick();
        return form.edits();
    }
};

// Runs `act` on the next modal window, which must be a T.
template <class T>
void onmodal(std::function<void(T&)> act)
{
    // The callback runs only when the window opens, after this function has returned, so it is
    // moved into the closure. Whatever `act` captures by reference must still be alive then.
    // Register it right before the call that opens the window.
    whenmodal([act = std::move(act)](QWidget* modal) {
        auto* window = qobject_cast<T*>(modal);
        // Ends the lambda before a null window is dereferenced if a window of another type opened.
        ASSERT_NE(window, nullptr);
        act(*window);
        // A modal window left open would keep its caller waiting, so it is cancelled here. When
        // `act` has already pressed OK or Cancel the window is hidden, and its own result stands.
        if (window->isVisible()) window->reject();
    });
}

}  // namespace

// The first two selections start from empty boxes, so each value found there comes from the chosen
// file or from its place in the folder. The refusals start from the contact's values instead, to
// show that nothing is overwritten.
TEST_F(ElcdEditors, SelectNamesTheDataSetByItsFolderAndRefusesWhatItCannotName)
{
    const ReferenceEdits source = select('S', folder.path("sources", "handbook.xml"));
    EXPECT_EQ(source.refObjectId, handbookid);
    // The URI is relative and uses backslashes: sources/handbook.xml under the root becomes
    // ..\sources\handbook.xml.
    EXPECT_EQ(source.uri, "..\\sources\\handbook.xml");
    EXPECT_EQ(source.type, "source data set");
    EXPECT_EQ(source.version, "01.02.000");
    EXPECT_EQ(source.shortDescription, "Steel handbook");

    const ReferenceEdits contact = select('C', folder.path("contacts", "labor.xml"));
    EXPECT_EQ(contact.uri, "..\\contacts\\labor.xml");
    EXPECT_EQ(contact.type, "contact data set");
    {
        TReference2Form form;   // a contact is no source: its uri opens no source editor
        form.kind = 'C';
        form.fill(contact);
        // The dialog is never shown here, so the handler is called by hand before the link style
        // and the Edit button are checked.
        form.FormShow();
        EXPECT_FALSE(form.URIEdit->font().underline());
        EXPECT_FALSE(form.EditButton->isEnabled());
    }

    // Each refusal says why and leaves the boxes as they were.
    struct Case {
        char kind;
        std::string file;
        // Left empty where only the number of warnings is checked and not their wording.
        std::string message;
    };
    const std::string outside = (folder.temp.path / "outside.xml").string();
    const Case cases[] = {
        {'S', outside, "The file " + outside + " does not lie in the folder " + (folder.root / "sources").string() +
                           ", so a reference cannot name it there"},
        {'C', folder.path("sources", "handbook.xml"), ""},   // a source is no contact
        {'S', folder.path("sources", "nouuid.xml"), "No UUID found in nouuid.xml"},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that the single warning counted below belongs to this file
        // alone.
        user.shown.clear();
        // The boxes start with the contact even for kind 'S'. An unchanged URI then proves they
        // were kept, which empty boxes could not show.
        const ReferenceEdits kept = select(c.kind, c.file, contact);
        EXPECT_EQ(kept.uri, contact.uri) << c.file;
        ASSERT_EQ(user.texts(Shown::warning).size(), 1U) << c.file;
        if (!c.message.empty()) { EXPECT_EQ(user.texts(Shown::warning)[0], c.message); }
    }
    user.shown.clear();
    // The file has to go first, since a link cannot be created under a name that exists. The link
    // keeps a proper name in the contacts folder, so the choice passes the folder check and fails
    // only on reading.
    fs::remove(folder.path("contacts", "labor.xml"));
    fs::create_symlink(folder.root / "gone.xml", folder.path("contacts", "labor.xml"));   // named, but nothing to read
    select('C', folder.path("contacts", "labor.xml"), contact);
    EXPECT_EQ(user.texts(Shown::information), std::vector<std::string>{"Can not open file"});
    // The count is not reset in this test, so one beep in total also means that none of the
    // earlier warnings beeped.
    EXPECT_EQ(user.beeps, 1);
}

TEST_F(ElcdEditors, NewWritesASourceDataSetInTheSourcesFolderAndRefersToIt)
{
    TReference2Form form;
    form.kind = 'C';   // New always makes a source data set
    std::string uuid;
    // Registered before New is clicked, because that click does not return until the source editor
    // has closed. The lambda therefore fills `uuid` before the checks after the click use it.
    onmodal<TSource2Form>([&](TSource2Form& editor) {
        // The editor makes up the UUID, so it is read here to build the file name and the values
        // expected later.
        uuid = str(editor.UUIDEdit->text());
        EXPECT_EQ(str(editor.DateAndTimeCompletedEdit->text()), "2024-05-06T07:08:09");
        EXPECT_EQ(str(editor.ReferenceToDataSetFormatEdit->text()), "ELCD format 1.0");
        EXPECT_FALSE(editor.SaveButton->isEnabled());
        editor.ShortNameEdit->setText("Test source");
        // These characters must be escaped in XML. The raw text of the saved file is searched
        // below for &amp;, &lt; and &gt;.
        editor.SourceCitationEdit->setText("Smith & Jones <2010>");
        editor.FormClick();   // as typing does
        EXPECT_TRUE(editor.SaveButton->isEnabled());
        // A folder elsewhere is refused and nothing is written.
        user.answertext((folder.temp.path / "x.xml").string());
        editor.SaveButtonClick();
        // A refusal keeps the editor open with its contents, so the second Save can follow in the
        // same window.
        EXPECT_TRUE(editor.isVisible());
        EXPECT_FALSE(fs::exists(folder.temp.path / "x.xml"));
        // The answer carries no .xml, and the saved file must end in it. The name ends in
        // "_01.00.000", so ".000" must not pass for an extension: the result is "_01.00.000.xml".
        user.answertext(folder.path("sources", "Test_source_" + uuid + "_01.00.000"));
        editor.SaveButtonClick();
        EXPECT_FALSE(editor.isVisible());
    });
    form.NewButtonClick();
    const std::string saved = "Test_source_" + uuid + "_01.00.000.xml";
    // An assertion that stops the test, as the next check reads this file.
    ASSERT_TRUE(fs::exists(folder.path("sources", saved)));
    EXPECT_NE(slurp(folder.path("sources", saved)).find("Smith &amp; Jones &lt;2010&gt;"), std::string::npos);
    const ReferenceEdits edits = form.edits();
    EXPECT_EQ(edits.refObjectId, uuid);
    EXPECT_EQ(edits.uri, "..\\sources\\" + saved);
    EXPECT_EQ(edits.type, "source data set");
    EXPECT_EQ(edits.version, "01.00.000");
    EXPECT_EQ(edits.shortDescription, "Test source");
    EXPECT_TRUE(form.URIEdit->font().underline());
    // The box holds the relative URI, while the tooltip names the file it leads to.
    EXPECT_EQ(str(form.URIEdit->toolTip()), folder.path("sources", saved));
}

TEST_F(ElcdEditors, SourceEditorShowsAFileWithLinksThatOpenOnlyWhatTheyMay)
{
    TSource2Form editor;
    editor.sourcefile = folder.path("sources", "handbook.xml");
    editor.FormShow();
    EXPECT_EQ(str(editor.UUIDEdit->text()), handbookid);
    EXPECT_EQ(str(editor.ShortNameEdit->text()), "Steel handbook");
    EXPECT_EQ(str(editor.ReferenceToDigitalFileEdit->text()), "../external_docs/handbook.pdf");
    // The path is resolved from the folder of the source file: from sources,
    // ../external_docs/handbook.pdf leads to external_docs beside it.
    EXPECT_EQ(str(editor.ReferenceToDigitalFileEdit->toolTip()), folder.path("external_docs", "handbook.pdf"));
    EXPECT_FALSE(editor.SaveButton->isEnabled());
    EXPECT_FALSE(editor.PermanentDataSetURIEdit->font().underline());   // empty: plain

    editor.ReferenceToDigitalFileEditClick();
    EXPECT_EQ(user.texts(Shown::opened), std::vector<std::string>{folder.path("external_docs", "handbook.pdf")});
    // Of the three schemes only https is opened; ftp and file each bring a message instead. With
    // the PDF opened before, that makes two opened entries.
    for (const char* uri : {"ftp://example.org/x", "file:///etc/passwd", "https://example.org/x"}) {
        editor.PermanentDataSetURIEdit->setText(uri);
        editor.PermanentDataSetURIEditClick();
    }
    EXPECT_EQ(user.texts(Shown::opened).back(), "https://example.org/x");
    EXPECT_EQ(user.texts(Shown::opened).size(), 2U);
    EXPECT_EQ(user.texts(Shown::information),
              (std::vector<std::string>{"Can not open ftp://example.org/x", "Can not open file:///etc/passwd"}));

    // A digital file is named in external_docs only.
    user.answertext((folder.temp.path / "outside.xml").string());
    editor.ReferenceToDigitalFileSelectButtonClick();
    EXPECT_EQ(str(editor.ReferenceToDigitalFileEdit->text()), "../external_docs/handbook.pdf");
    user.answertext(folder.path("external_docs", "handbook.pdf"));
    editor.ReferenceToDigitalFileSelectButtonClick();
    // It is the same file as before, but now spelled with backslashes. The changed spelling shows
    // that the selection replaced the text, whereas the refused file above left the forward
    // slashes.
    EXPECT_EQ(str(editor.ReferenceToDigitalFileEdit->text()), "..\\external_docs\\handbook.pdf");

    // A source file that does not exist brings a message and leaves the boxes empty.
    TSource2Form missing;
    missing.sourcefile = folder.path("sources", "none.xml");
    missing.FormShow();
    EXPECT_EQ(user.texts(Shown::information).back(), "Can not open file");
    EXPECT_EQ(str(missing.UUIDEdit->text()), "");
}

TEST_F(ElcdEditors, ProcessEditorEditsReferencesAndListsAndOkTakesNameAndStage)
{
    processes->insertitem(1);
    processes->newmetainformation(1, metaformat_elcd);
    // A reference to the project's own record, so the checks after the editor closes see what OK
    // stored. The record exists only once newmetainformation has run.
    TProcessMetaInformation2& record = *processes->item(1).metainformation2;
    record.referenceToSource = {"..\\sources\\handbook.xml", "source data set", "", "", "Steel handbook", "en",
                                strtoguid(handbookid)};
    record.referenceToDataSource = {record.referenceToSource};
    // Cleared after the setup, so that the flag found set at the end comes from the editing.
    status->modified = false;

    TDataForm form;
    form.kind = 'P';
    form.processindex = 1;
    form.FormClick();
    // Runs inside ViewMetaInformationButtonClick below. The dialogs opened from the editor are
    // nested in it, each with its own callback registered just before the click that opens it.
    onmodal<TProcessMetaInformation2Form>([&](TProcessMetaInformation2Form& editor) {
        EXPECT_TRUE(editor.ReferenceToSourceEdit->font().underline());   // its source names a digital file
        // No commissioner is set yet, so there is nothing to open; the data source list has an
        // entry and its button is on.
        EXPECT_FALSE(editor.OpenButtons[static_cast<std::size_t>(Process2Reference::commissioner)]->isEnabled());
        EXPECT_FALSE(editor.PermanentDataSetURIOpenButton->isEnabled());
        EXPECT_TRUE(editor.DataSourceOpenButton->isEnabled());
        EXPECT_FALSE(editor.FlowDiagramDetailsButton->isEnabled());

        onmodal<TReference2Form>([&](TReference2Form& dialog) {
            EXPECT_EQ(dialog.kind, 'C');
            user.answertext(folder.path("contacts", "labor.xml"));
            dialog.SelectButtonClick();
            dialog.OKButton->click();
        });
        editor.DetailsButtonClick(Process2Reference::commissioner);
        EXPECT_EQ(str(editor.ReferenceToCommissionerEdit->text()), "Labor");

        onmodal<TReference2Form>([](TReference2Form& dialog) { dialog.CancelButton->click(); });
        editor.ListAddButtonClick(0);
        // The one row is the heading: a cancelled dialog adds no entry.
        EXPECT_EQ(editor.ReferenceToTechnologyFlowDiagrammOrPictureStringGrid->griddata().RowCount(), 1);
        // Confirming an emptied reference removes it from the list. The data sources go from one
        // entry to none, which the heading shows as "(0)".
        onmodal<TReference2Form>([](TReference2Form& dialog) {
            dialog.ClearButtonClick();
            dialog.OKButton->click();
        });
        editor.ListDetailsButtonClick(1);
        EXPECT_EQ(editor.ReferenceToDataSourceStringGrid->celltext(0, 0), "Short description (0)");

        editor.BaseNameEdit->setText("steel, hot rolled");
        editor.CategoryLevel0Edit->setText("Metals");
        editor.OKButton->click();
    });
    form.ViewMetaInformationButtonClick();
    EXPECT_EQ(record.referenceToCommissioner.uri, "..\\contacts\\labor.xml");
    EXPECT_EQ(guidtostr(record.referenceToCommissioner.refObjectId), laborid);
    EXPECT_TRUE(record.referenceToDataSource.empty());
    EXPECT_EQ(processes->item(1).name, "steel, hot rolled");
    // The process holds a stage rather than its name, so the name is looked up to compare it with
    // the category typed in the editor.
    EXPECT_EQ(stages->getname(processes->item(1).stage), "Metals");
    EXPECT_EQ(str(form.NameEdit->text()), "steel, hot rolled");
    EXPECT_TRUE(status->modified);
}

TEST_F(ElcdEditors, FlowEditorListsStoreRelativeUrisAndOkStoresAsManyPropertiesAsReferences)
{
    const std::int32_t steel = economic("steel");
    economicflows->newmetainformation(steel, metaformat_elcd);
    TFlowMetaInformation2& record = *economicflows->item(steel).metainformation2;
    record.statisticalClassification = {{"NACE 24", {}}};

    TFlowMetaInformation2Form editor;
    editor.fill(flowmeta2view(record, true));
    editor.FormShow();
    EXPECT_TRUE(editor.ConformitySystemDetailsButton->isHidden());
    EXPECT_FALSE(editor.SupportedMethodsGroupBox->isEnabled());   // an economic flow stores none
    // There is a classification to add a source to, but no source in it yet to edit.
    EXPECT_TRUE(editor.ReferenceToSourceAddButton->isEnabled());
    EXPECT_FALSE(editor.ReferenceToSourceEditButton->isEnabled());

    // Five files are offered and three are taken. The handbook is accepted each time, so
    // duplicates are allowed in this list.
    for (const std::string& file : {folder.path("sources", "handbook.xml"), (folder.temp.path / "outside.xml").string(),
                                    folder.path("sources", "nouuid.xml"), folder.path("sources", "handbook.xml"),
                                    folder.path("sources", "handbook.xml")}) {
        user.answertext(file);
        editor.ReferenceToSourceAddButtonClick();
    }
    // Refers to the list in the editor's working copy, so the size read after the deletion is the
    // current one. Do not use it once another classification is added, as that may move the list.
    const auto& sources = editor.working().classifications[0].referenceToSource;
    ASSERT_EQ(sources.size(), 3U);   // the file outside and the one without UUID are refused
    EXPECT_EQ(sources[0].uri, "..\\sources\\handbook.xml");
    EXPECT_EQ(guidtostr(sources[0].refObjectId), handbookid);
    EXPECT_EQ(user.texts(Shown::warning).back(), "No UUID found in nouuid.xml");

    // Marks the middle of three equal entries so that the deletion can be checked. Row 0 is the
    // heading, so row 2 is index 1; after it is deleted, index 1 holds the former third entry,
    // "Steel handbook".
    editor.working().classifications[0].referenceToSource[1].shortDescription = "second";
    editor.ReferenceToSourceStringGrid->griddata().Row = 2;
    editor.ReferenceToSourceDeleteButtonClick();
    ASSERT_EQ(sources.size(), 2U);
    EXPECT_EQ(sources[1].shortDescription, "Steel handbook");
    // The classification's row shows how many sources it has, and the count follows the deletion.
    EXPECT_EQ(editor.StatisticalClassificationStringGrid->celltext(2, 1), "2");

    user.answertext("NACE 24.1");
    editor.StatisticalClassificationAddButtonClick();
    user.answertext("Fully");
    editor.CompletenessAvailabilityImpactFactorsAddButtonClick();
    EXPECT_EQ(editor.CompletenessAvailabilityImpactFactorsStringGrid->celltext(2, 1), "Fully available");

    user.answertext(folder.path("flowproperties", "mass.xml"));
    editor.FlowPropertiesAddButtonClick();
    EXPECT_EQ(editor.FlowPropertiesStringGrid->celltext(1, 1), "Mass");
    // This callback only looks and presses nothing; the helper then cancels the dialog.
    onmodal<TFlowPropertyForm>([](TFlowPropertyForm& dialog) {
        EXPECT_EQ(str(dialog.ReferenceEdit->text()), "Mass");
        EXPECT_TRUE(dialog.MeanValueEdit->isReadOnly());
    });
    editor.FlowPropertiesStringGrid->griddata().Row = 1;
    editor.FlowPropertiesEditButtonClick();

    // The editor was not opened through a data window here, so the test itself passes the values
    // read from it to the function that stores them in the flow's record.
    takeflowmeta2('G', steel, editor.read());
    // The classification set up at the start and the one added in the editor.
    EXPECT_EQ(record.statisticalClassification.size(), 2U);
    ASSERT_EQ(record.flowPropertiesList.size(), 1U);
    EXPECT_EQ(record.flowPropertiesList[0].referenceToFlowPropertyDataSet.uri, "..\\flowproperties\\mass.xml");
    EXPECT_EQ(record.flowPropertiesList[0].dataSetInternalID, "0");

    TFlowMetaInformation2Form again;   // the completeness factors lived in the editor only
    again.fill(flowmeta2view(record, true));
    again.FormShow();
    EXPECT_EQ(again.CompletenessAvailabilityImpactFactorsStringGrid->griddata().RowCount(), 1);
}

TEST_F(ElcdEditors, EveryPageAndDialogShowsItsControlsWholeInsideItsWindow)
{
    // A picture for the eye of a window whose every control lies whole inside it.
    const auto shot = [](TZorForm& window, const std::string& name) {
        const QImage picture = window.screenshot();
        expectinsidewindow(window);
        EXPECT_TRUE(picture.save(testpicture(name)));
    };
    TProcessMetaInformation2 process = newprocessmetainformation2();
    process.baseName = "steel, converter, low-alloyed";
    process.category0 = "Metals and semimetals";
    process.permanentDataSetURI = "https://lca.example.org/steel";
    process.referenceToSource = {"..\\sources\\handbook.xml", "source data set", "", "", "Steel handbook", "en",
                                 strtoguid(handbookid)};
    process.referenceToDataSource = {process.referenceToSource};
    TProcessMetaInformation2Form editor;
    editor.fill(processmeta2view(process));
    editor.FormShow();
    // A tab widget shows only its current page, so each page is brought forward before its picture
    // is taken. The page number keeps the file names apart.
    for (int page = 0; page < 4; ++page) {
        editor.PageControl->setCurrentIndex(page);
        shot(editor, "metainfo-elcd-process-" + std::to_string(page) + ".png");
    }
    TFlowMetaInformation2 flow = newflowmetainformation2();
    flow.baseName = "carbon dioxide";
    flow.statisticalClassification = {{"Emissions to air", {process.referenceToSource}}};
    flow.flowPropertiesList.resize(1);
    flow.flowPropertiesList[0].referenceToFlowPropertyDataSet.shortDescription = "Mass";
    flow.flowPropertiesList[0].meanValue = "1.0";
    TFlowMetaInformation2Form floweditor;
    // Passes false where the economic flow in the test above passes true, so the pictures cover
    // the other case of the flow editor.
    floweditor.fill(flowmeta2view(flow, false));
    floweditor.FormShow();
    for (int page = 0; page < 4; ++page) {
        floweditor.PageControl->setCurrentIndex(page);
        shot(floweditor, "metainfo-elcd-flow-" + std::to_string(page) + ".png");
    }
    TSource2Form source;
    source.sourcefile = folder.path("sources", "handbook.xml");
    source.FormShow();
    shot(source, "metainfo-elcd-source.png");
    TReference2Form reference;
    reference.fill(referenceedits(process.referenceToSource));
    reference.FormShow();
    shot(reference, "metainfo-elcd-reference.png");
}
