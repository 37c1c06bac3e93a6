/*
 * Shows and edits the ELCD meta-information of processes and flows, single references and source
 * data sets in dialogs. The process and flow editors keep the view given to fill() in m_view, let
 * their list and reference buttons work on that copy, and return it from read() with the typed
 * texts put in; accept() checks this result before closing. Their FormShow redraws lists and
 * button states from m_view and runs again after list changes, leaving typed texts alone. In the
 * source editor, Save writes the file and leaves a reference to it in formatreference, which New
 * in the reference dialog takes over.
 */
#include "editors/metainfo2form.h"

#include "editors/detail/metainfowidgets.h"
#include "editors/editflowform.h"
#include "editors/smalldialogsform.h"
#include "toolkit/formlayout.h"
#include "toolkit/globals.h"
#include "toolkit/uiservices.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <filesystem>

using namespace metainfodetail;

namespace {

// Shared by the forms below for a file that cannot be read or a link that leads nowhere. It
// reports and does nothing else, so a caller that must stop has to return by itself.
void cannotopen()
{
    ui().beep();
    showinformation("Can not open file");
}

// The user can select and copy the text but not type into it. Code can still set it, which is how
// the results of dialogs get into such a box.
QLineEdit* readonlybox()
{
    auto* edit = new QLineEdit;
    edit->setReadOnly(true);
    return edit;
}

// "Visit": web addresses only; anything else is not handed to the desktop.
void visit(const std::string& uri)
{
    if ((uri.starts_with("http://") || uri.starts_with("https://")) && openwithshell(uri)) return;
    ui().beep();
    showinformation("Can not open " + uri);
}

// The box as a link to the digital file of the reference's source data set, or plain.
void showreferencelink(QLineEdit* edit, const Treference2& reference, std::function<void()> click)
{
    // An empty target means that there is nothing to open. A link left from an earlier reference
    // must then be taken off, since the process editor calls this again after a reference was
    // changed.
    const std::string target = referencelinktarget(reference, elcdfolder());
    if (target.empty())
        clearlink(edit);
    else
        setlink(edit, target, std::move(click));
}

// What choosedataset found out about one file, handed on together so that the callers need neither
// read the file again nor work out its uri.
struct ChosenDataSet {
    std::string file;
    std::string uri;
    DataSetIdentity identity;
};

// A data set file chosen in a folder of the ELCD folder ("" the folder itself), its uri, and what it
// tells of itself. A file outside the folder, one that cannot be read and one without a UUID are
// refused with a message before anything changes.
std::optional<ChosenDataSet> choosedataset(const std::string& subfolder, const char* filter)
{
    FileRequest request;
    request.title = "Open";
    request.filter = filter;
    // The dialog starts in this folder but does not keep the user there, so the chosen path is
    // tested below.
    request.initialpath = elcdsubfolder(subfolder);
    const std::optional<std::string> file = ui().openfilename(request);
    // A cancelled dialog ends without a message, while each refusal below shows one.
    if (!file) return std::nullopt;
    // The place is tested before the file is read. With the subfolder "sources", x.xml in that
    // folder gives "..\sources\x.xml"; a file from elsewhere has no uri that would lead back to
    // it.
    const std::optional<std::string> uri = urioffile(*file, subfolder);
    if (!uri) {
        showwarning(outsidefoldermessage(*file, subfolder));
        return std::nullopt;
    }
    const std::optional<DataSetIdentity> identity = readdatasetidentity(*file);
    if (!identity) {
        cannotopen();
        return std::nullopt;
    }
    // The check answers with the text to show; an empty one means that the identity can be used.
    if (const std::string problem = checkdatasetidentity(*identity, *file); !problem.empty()) {
        showwarning(problem);
        return std::nullopt;
    }
    return ChosenDataSet{*file, *uri, *identity};
}

// A reference to a data set chosen for the flow editor's lists: its identifier and short name, and
// the type and version of its format reference.
std::optional<Treference2> chosenreference(const std::string& subfolder)
{
    const std::optional<ChosenDataSet> chosen = choosedataset(subfolder, xmlfilter);
    // A cancelled choice and a refused file look the same to the caller. Any message was shown
    // already, so the caller just leaves its list as it is.
    if (!chosen) return std::nullopt;
    Treference2 reference;
    // The fields not set below, such as the subreference, keep what resetreference gives them.
    resetreference(reference);
    reference.uri = chosen->uri;
    reference.refObjectId = strtoguid(chosen->identity.uuid);
    reference.version = chosen->identity.formatversion;
    reference.type = chosen->identity.formattype;
    reference.shortDescription = chosen->identity.shortname;
    return reference;
}

// Puts a box and its buttons into one widget, so that a form layout can take them as a single
// field. A null button is skipped, which lets the process editor pass `open` for rows that have
// none. The returned widget has no parent yet: the caller must add it to a layout, whose widget
// then owns it.
QWidget* boxwithbuttons(QLineEdit* edit, std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    // Without this the layout's default margins would indent the box against the plain boxes of
    // the rows above and below.
    layout->setContentsMargins(0, 0, 0, 0);
    // Stretch 1 gives the spare width to the box; the buttons, added without a stretch, keep their
    // own width.
    layout->addWidget(edit, 1);
    for (QPushButton* b : buttons)
        if (b != nullptr) layout->addWidget(b);
    return row;
}

// The lists of references: numbered by their own column, none fixed; every text shown whole.
constexpr int listflags = gridflag::nofixedcol | gridflag::fitwidths;

// Makes a new button on every call. The caller keeps the pointer and connects the click, as the
// action differs from form to form.
QPushButton* detailsbuttonbeside() { return button("Details ...", "Show or change the reference"); }

// The buttons join a box of a form layout on its row.
void besidebox(QFormLayout* layout, QLineEdit* box, std::initializer_list<QPushButton*> buttons)
{
    int at = -1;
    QFormLayout::ItemRole role{};
    layout->getWidgetPosition(box, &at, &role);
    // The old item has to go first, because a QFormLayout does not put a second widget into an
    // occupied cell. Deleting the item frees the layout's entry and not the box itself, which
    // boxwithbuttons then places in the new row widget. The label of the row stays as it is.
    QLayoutItem* old = layout->itemAt(at, QFormLayout::FieldRole);
    layout->removeItem(old);
    delete old;
    layout->setWidget(at, QFormLayout::FieldRole, boxwithbuttons(box, buttons));
}

}  // namespace

// ---- the reference dialog

TReference2Form::TReference2Form(QWidget* owner) : TZorForm(owner, "Reference (ELCD)")
{
    // All six boxes are read-only: their texts change through Select, Clear and New, so the
    // identifier, uri and type shown come from one data set and not from typing.
    RefObjectIDEdit = readonlybox();
    VersionEdit = readonlybox();
    TypeEdit = readonlybox();
    URIEdit = readonlybox();
    ShortDescriptionEdit = readonlybox();
    SubReferenceEdit = readonlybox();
    auto* form = new QFormLayout;
    form->addRow("RefObjectID", RefObjectIDEdit);
    form->addRow("Version", VersionEdit);
    form->addRow("Type", TypeEdit);
    form->addRow("URI", URIEdit);
    form->addRow("Short description", ShortDescriptionEdit);
    form->addRow("Subreference", SubReferenceEdit);
    body()->addLayout(form);
    SelectButton = button("Select ...", "Select an existing reference");
    ClearButton = button("Clear", "Remove the reference");
    NewButton = button("New ...", "Create a new source data set and refer to it");
    EditButton = button("Edit ...", "Show the referenced source data set in the source editor");
    auto* actions = new QHBoxLayout;
    for (QPushButton* b : {SelectButton, ClearButton, NewButton, EditButton}) actions->addWidget(b);
    actions->addStretch(1);
    body()->addLayout(actions);
    body()->addStretch(1);
    okcancelbuttons(buttonrow(), OKButton, CancelButton);
    onclick(SelectButton, [this] { SelectButtonClick(); });
    onclick(ClearButton, [this] { ClearButtonClick(); });
    onclick(NewButton, [this] { NewButtonClick(); });
    onclick(EditButton, [this] { EditButtonClick(); });
    dialogsize(this, 560, 280);
}

// Sets the texts alone. The link on the URI box and the state of Edit depend on them, so a handler
// that changes texts while the dialog is open has to call FormShow afterwards.
void TReference2Form::fill(const ReferenceEdits& edits)
{
    filltext(RefObjectIDEdit, edits.refObjectId);
    filltext(VersionEdit, edits.version);
    filltext(TypeEdit, edits.type);
    filltext(URIEdit, edits.uri);
    filltext(ShortDescriptionEdit, edits.shortDescription);
    filltext(SubReferenceEdit, edits.subReference);
}

// Reads the dialog back from its boxes, which are the one place where it keeps the reference.
// Whatever fill or a button put there last is what OK returns.
ReferenceEdits TReference2Form::edits() const
{
    // The values go in by position. The subreference stands before the short description, the
    // reverse of the rows on the form; as all are strings, the compiler would not notice the two
    // swapped.
    return {str(RefObjectIDEdit->text()), str(VersionEdit->text()),          str(TypeEdit->text()),
            str(URIEdit->text()),         str(SubReferenceEdit->text()), str(ShortDescriptionEdit->text())};
}

// Besides the first showing, this runs after Select, Clear and New, because the type and uri then
// shown decide about the link and the Edit button.
void TReference2Form::FormShow()
{
    // The URI box is left out here, as it is set as a link or as plain text below.
    for (QLineEdit* edit :
         {RefObjectIDEdit, VersionEdit, TypeEdit, ShortDescriptionEdit, SubReferenceEdit})
        setedithint(edit, false);
    // Only a source data set opens in the source editor; a contact's uri stays plain text. The
    // type tells which the reference names (New makes a source also for a contact reference).
    const std::string type = str(TypeEdit->text());
    // A known type wins over the kind: "source data set" gives a link even with kind 'C', and
    // "contact data set" gives none even with kind 'S'. With any other type, the empty one
    // included, the kind decides: 'C' gives no link, 'S' and ' ' do.
    const bool source = type == "source data set" || (type != "contact data set" && kind != 'C');
    if (source)
        setlink(URIEdit, elcdpath(str(URIEdit->text())), [this] { guarded([this] { URIEditClick(); }); });
    else
        clearlink(URIEdit);
    // URIEditClick reads this state again, so it is also the condition under which a click on the
    // link does something.
    EditButton->setEnabled(source && !URIEdit->text().isEmpty());
}

void TReference2Form::SelectButtonClick()
{
    // The kind picks the folder: 'S' the sources, 'C' the contacts, any other letter the ELCD
    // folder itself. The same three cases set the type below.
    const std::string subfolder = kind == 'S' ? "sources" : kind == 'C' ? "contacts" : "";
    const std::optional<ChosenDataSet> chosen = choosedataset(subfolder, datasetfilter);
    if (!chosen) return;
    // The round trip through strtoguid shows the UUID in the form guidtostr writes. As the first
    // of these steps it also stops at a text that is no GUID while the boxes still hold the former
    // reference.
    filltext(RefObjectIDEdit, guidtostr(strtoguid(chosen->identity.uuid)));
    filltext(ShortDescriptionEdit, chosen->identity.shortname);
    // This is the version of the data set itself, whereas chosenreference, used for the flow
    // editor's lists, takes that of the format reference.
    filltext(VersionEdit, chosen->identity.version);
    filltext(URIEdit, chosen->uri);
    // The type follows from the kind asked for and is not read from the file. With kind ' ' it
    // becomes empty, and FormShow then decides by the kind.
    filltext(TypeEdit, kind == 'S' ? "source data set" : kind == 'C' ? "contact data set" : "");
    // A subreference belongs to the data set referred to before, so it must not stay beside the
    // new identifier.
    filltext(SubReferenceEdit, "");
    FormShow();
}

void TReference2Form::ClearButtonClick()
{
    // Empties the boxes and not yet the caller's reference, which changes on OK only. The empty
    // RefObjectID is what lets editlistentry drop a cleared entry from its list.
    fill({});
    FormShow();
}

// Creates a source data set whatever the kind of this dialog is, and refers to it once it has been
// saved. Cancelling the editor leaves the boxes as they were.
void TReference2Form::NewButtonClick()
{
    TSource2Form editor(this);
    // sourcefile stays empty here, so the editor's FormShow reads no file and keeps these values.
    editor.fill(newsourcedataset());
    if (editor.exec() == QDialog::Accepted) {
        // By now formatreference no longer holds the data set's format: SaveButtonClick has
        // replaced it with the reference to the file just written, before accepting.
        const Treference2& saved = editor.formatreference;
        filltext(RefObjectIDEdit, guidtostr(saved.refObjectId));
        filltext(VersionEdit, saved.version);
        filltext(TypeEdit, saved.type);
        filltext(URIEdit, saved.uri);
        filltext(SubReferenceEdit, saved.subReference);
        filltext(ShortDescriptionEdit, saved.shortDescription);
    }
    FormShow();
}

void TReference2Form::URIEditClick()
{
    // The link in the box and the Edit button both end here. The test of the button's state covers
    // the link, which can also be clicked while Edit is off.
    if (!EditButton->isEnabled()) return;
    const std::string file = elcdpath(str(URIEdit->text()));
    // The uri is relative to the ELCD folder, and an empty path means that it names no file inside
    // it.
    if (file.empty()) {
        cannotopen();
        return;
    }
    TSource2Form editor(this);
    // Must be set before exec, because the editor reads the file from this path in its FormShow.
    editor.sourcefile = file;
    editor.exec();
}

void TReference2Form::EditButtonClick() { URIEditClick(); }

// Runs the dialog on a copy of the texts: `edits` is written on OK and is untouched when false is
// returned. The letter becomes the form's kind, 'S', 'C' or another one for no particular kind,
// and must be set before the dialog shows, as FormShow uses it.
bool referencedialog(ReferenceEdits& edits, char letter)
{
    TReference2Form form(ownerwindow());
    form.kind = letter;
    form.fill(edits);
    if (form.exec() != QDialog::Accepted) return false;
    edits = form.edits();
    return true;
}

// ---- the source editor

TSource2Form::TSource2Form(QWidget* owner) : TZorForm(owner, "Source (ELCD)")
{
    // The UUID, the digital file and the format reference are read-only. The UUID comes from the
    // data set; the digital file is set by its Select button, which tests the folder.
    UUIDEdit = readonlybox();
    ShortNameEdit = new QLineEdit;
    SourceCitationEdit = new QLineEdit;
    CategoryInformationEdit = new QLineEdit;
    PublicationTypeEdit = new QLineEdit;
    ReferenceToDigitalFileEdit = readonlybox();
    ReferenceToDigitalFileSelectButton = button("Select ...", "Select a document or picture in the folder external_docs");
    DateAndTimeCompletedEdit = new QLineEdit;
    ReferenceToDataSetFormatEdit = readonlybox();
    ReferenceToDataSetFormatDetailsButton = detailsbuttonbeside();
    DataSetVersionEdit = new QLineEdit;
    PermanentDataSetURIEdit = new QLineEdit;

    auto* information = new QGroupBox("Data set information");
    auto* informationform = new QFormLayout(information);
    informationform->addRow("UUID", UUIDEdit);
    informationform->addRow("Short name", ShortNameEdit);
    informationform->addRow("Source citation", SourceCitationEdit);
    informationform->addRow("Category information", CategoryInformationEdit);
    informationform->addRow("Publication type", PublicationTypeEdit);
    informationform->addRow("Reference to digital file",
                            boxwithbuttons(ReferenceToDigitalFileEdit, {ReferenceToDigitalFileSelectButton}));
    auto* entry = new QGroupBox("Data entry by");
    auto* entryform = new QFormLayout(entry);
    entryform->addRow("Date and time completed", DateAndTimeCompletedEdit);
    entryform->addRow("Reference to data set format",
                      boxwithbuttons(ReferenceToDataSetFormatEdit, {ReferenceToDataSetFormatDetailsButton}));
    auto* publication = new QGroupBox("Publication and ownership");
    auto* publicationform = new QFormLayout(publication);
    publicationform->addRow("Data set version", DataSetVersionEdit);
    publicationform->addRow("Permanent data set URI", PermanentDataSetURIEdit);
    auto* administrative = new QGroupBox("Administrative information");
    auto* administrativelayout = new QVBoxLayout(administrative);
    administrativelayout->addWidget(entry);
    administrativelayout->addWidget(publication);
    body()->addWidget(information);
    body()->addWidget(administrative);
    body()->addStretch(1);

    ForeignCharButton = new QPushButton;
    setstandardbutton(ForeignCharButton, buttonrole::foreignchar);
    ForeignCharButton->setVisible(allowforeign);
    CancelButton = new QPushButton;
    setstandardbutton(CancelButton, buttonrole::cancel);
    // Takes the place of OK: SaveButtonClick accepts the dialog after the file was written, so
    // NewButtonClick can take Accepted to mean that a saved data set exists.
    SaveButton = button("&Save ...", "Save the data set in the sources folder");
    buttonrow()->insertWidget(0, ForeignCharButton);
    buttonrow()->addWidget(CancelButton);
    buttonrow()->addWidget(SaveButton);
    onclick(SaveButton, [this] { SaveButtonClick(); });
    onclick(ReferenceToDigitalFileSelectButton, [this] { ReferenceToDigitalFileSelectButtonClick(); });
    onclick(ReferenceToDataSetFormatDetailsButton, [this] { ReferenceToDataSetFormatDetailsButtonClick(); });
    // textEdited reports typing and not texts set by code, so filling the form does not count as a
    // change. The read-only boxes are left out, as nobody can type into them.
    for (QLineEdit* edit : {ShortNameEdit, SourceCitationEdit, CategoryInformationEdit, PublicationTypeEdit,
                            DateAndTimeCompletedEdit, DataSetVersionEdit, PermanentDataSetURIEdit})
        connect(edit, &QLineEdit::textEdited, this, [this] { guarded([this] { FormClick(); }); });
    dialogsize(this, 620, 420);
}

// Shows a data set and keeps its format reference whole in formatreference, since the box has room
// for the short description alone. The links are not set here; FormClick does that.
void TSource2Form::fill(const SourceDataSet& dataset)
{
    filltext(UUIDEdit, dataset.uuid);
    filltext(ShortNameEdit, dataset.shortname);
    filltext(SourceCitationEdit, dataset.sourcecitation);
    filltext(CategoryInformationEdit, dataset.categoryinformation);
    filltext(PublicationTypeEdit, dataset.publicationtype);
    filltext(ReferenceToDigitalFileEdit, dataset.digitalfile);
    filltext(DateAndTimeCompletedEdit, dataset.dateandtimecompleted);
    filltext(ReferenceToDataSetFormatEdit, dataset.formatreference.shortDescription);
    filltext(DataSetVersionEdit, dataset.datasetversion);
    filltext(PermanentDataSetURIEdit, dataset.permanentdataseturi);
    formatreference = dataset.formatreference;
}

// The reverse of fill: the texts come from the boxes, while the identifier, uri and the other
// parts of the format reference come from the member, as no box shows them.
SourceDataSet TSource2Form::read() const
{
    SourceDataSet dataset;
    dataset.uuid = str(UUIDEdit->text());
    dataset.shortname = str(ShortNameEdit->text());
    dataset.sourcecitation = str(SourceCitationEdit->text());
    dataset.categoryinformation = str(CategoryInformationEdit->text());
    dataset.publicationtype = str(PublicationTypeEdit->text());
    dataset.digitalfile = str(ReferenceToDigitalFileEdit->text());
    dataset.dateandtimecompleted = str(DateAndTimeCompletedEdit->text());
    dataset.datasetversion = str(DataSetVersionEdit->text());
    dataset.permanentdataseturi = str(PermanentDataSetURIEdit->text());
    dataset.formatreference = formatreference;
    dataset.formatreference.shortDescription = str(ReferenceToDataSetFormatEdit->text());
    return dataset;
}

void TSource2Form::FormShow()
{
    // An empty sourcefile means that the caller has filled the form already, as New does with a
    // new data set.
    if (!sourcefile.empty()) {
        std::optional<SourceDataSet> dataset;
        // The reader has two ways to fail: an exception, whose own text is shown, and no result,
        // which gives the general message.
        try {
            dataset = readsourcedataset(sourcefile);
        } catch (const std::exception& e) {
            showwarning(e.what());
            return;
        }
        if (!dataset) {
            cannotopen();
            SaveButton->setEnabled(false);
            return;
        }
        fill(*dataset);
    }
    FormClick();
    // Must follow FormClick, which sets the links but also switches Save on. Save therefore starts
    // disabled until a text is typed or a digital file is chosen.
    SaveButton->setEnabled(false);
}

// Takes note of a change: it sets the links anew from the texts now in the boxes and enables Save.
// It runs on showing, on every typed change and after a digital file was chosen.
void TSource2Form::FormClick()
{
    for (QLineEdit* edit : {UUIDEdit, ShortNameEdit, SourceCitationEdit, CategoryInformationEdit, PublicationTypeEdit,
                            DateAndTimeCompletedEdit, DataSetVersionEdit})
        setedithint(edit, false);
    // The three link handlers read the box or the member when clicked, so they do not depend on
    // the text captured here, which is what the link shows as its target.
    setlink(PermanentDataSetURIEdit, str(PermanentDataSetURIEdit->text()),
            [this] { guarded([this] { PermanentDataSetURIEditClick(); }); });
    setlink(ReferenceToDataSetFormatEdit, str(ReferenceToDataSetFormatEdit->text()),
            [this] { guarded([this] { ReferenceToDataSetFormatEditClick(); }); });
    setlink(ReferenceToDigitalFileEdit, elcdpath(str(ReferenceToDigitalFileEdit->text())),
            [this] { guarded([this] { ReferenceToDigitalFileEditClick(); }); });
    SaveButton->setEnabled(true);
}

void TSource2Form::ReferenceToDigitalFileSelectButtonClick()
{
    // Works like choosedataset, but the file is a document or picture and no data set, so its
    // place is tested and nothing is read from it.
    FileRequest request;
    request.title = "Open";
    request.filter = datasetfilter;
    request.initialpath = elcdsubfolder("external_docs");
    const std::optional<std::string> file = ui().openfilename(request);
    if (!file) return;
    // For x.pdf in external_docs the uri is "..\external_docs\x.pdf", relative to the folder of
    // the source data set that will hold it.
    const std::optional<std::string> uri = urioffile(*file, "external_docs");
    if (!uri) {
        showwarning(outsidefoldermessage(*file, "external_docs"));
        return;
    }
    filltext(ReferenceToDigitalFileEdit, *uri);
    // filltext is no typing and sends no textEdited, so the new link and the enabled Save have to
    // be asked for here.
    FormClick();
}

void TSource2Form::ReferenceToDigitalFileEditClick()
{
    const std::string path = elcdpath(str(ReferenceToDigitalFileEdit->text()));
    // With an empty path the first test already decides, and the desktop is not asked to open
    // nothing.
    if (path.empty() || !openwithshell(path)) cannotopen();
}

void TSource2Form::PermanentDataSetURIEditClick() { visit(str(PermanentDataSetURIEdit->text())); }

// Opens what the format's source data set refers to, not that data set itself; its details are
// behind the button beside the box.
void TSource2Form::ReferenceToDataSetFormatEditClick() { opendigitalfile(formatreference, elcdfolder()); }

void TSource2Form::ReferenceToDataSetFormatDetailsButtonClick() { editreference(formatreference, 'S'); }

// Writes in a fixed order: read and check the UUID, ask for the file, test its folder, write, then
// make the reference and accept. An early return leaves the dialog open with its texts, so the
// user can try again.
void TSource2Form::SaveButtonClick()
{
    const SourceDataSet dataset = read();
    strtoguid(dataset.uuid);   // a UUID that is no GUID stops here, before anything is written
    FileRequest request;
    request.title = "Save";
    request.filter = xmlfilter;
    // Joining the folder and the proposed name makes the dialog open in the sources folder with
    // the name already filled in; the user may change both.
    request.initialpath = (std::filesystem::path(elcdsubfolder("sources")) / proposedsourcefilename(dataset)).string();
    request.defaultextension = "xml";
    std::optional<std::string> file = ui().savefilename(request);
    if (!file) return;
    *file = withxmlextension(*file);
    // Tested after the extension was added, so it is the name really written that must lie in the
    // sources folder. The uri itself is not needed here; a reference to a file elsewhere could not
    // be followed later.
    if (!urioffile(*file, "sources")) {
        showwarning(outsidefoldermessage(*file, "sources"));
        return;
    }
    writesourcedataset(*file, dataset);
    // Comes after the write, so if writing raises an error, the member still holds the format
    // reference and the dialog stays open for another attempt.
    formatreference = savedsourcereference(dataset, *file);
    accept();
}

// ---- the ELCD process editor

namespace {

using P2 = TProcessMetaInformation2Form;
// The pages, and the groups of each page with the column they stand in.
struct GroupPlace {
    // `page` counts from 0 in process2pages and `column` is 0 for the left and 1 for the right
    // half. Groups with the same page and column stand below each other in the order of the table.
    int page;
    int column;
    const char* title;
};
// The enumerators are positions in process2groups and in the constructor's `groups`. Both orders
// must stay the same: lcamethod is 5, and element 5 of the table is "LCA method and allocation" on
// page 1, left. A group added to one must be added to the other at the same place.
enum P2Group {
    datasetinformation, quantitativereference, geography, technology, timegroup,
    lcamethod, datasources,
    validationgroup, conformity,
    commissioner, datagenerator, dataentry, publication,
};
// Indexed by P2Group and not searched by title, so a row moved here alone would put the boxes of
// one group under the heading of another.
const GroupPlace process2groups[] = {
    {0, 0, "Data set information"},
    {0, 0, "Quantitative reference"},
    {0, 1, "Geography"},
    {0, 1, "Technology"},
    {0, 1, "Time"},
    {1, 0, "LCA method and allocation"},
    {1, 1, "Data sources treatment and representativeness"},
    {2, 0, "Validation"},
    {2, 0, "Consistency and conformity"},
    {3, 0, "Commissioner and goal"},
    {3, 0, "Data generator"},
    {3, 0, "Data entry by"},
    {3, 1, "Publication and ownership"},
};
// The `page` values 0 to 3 of process2groups count in this order; the constructor makes one tab
// for each caption.
const char* const process2pages[] = {"Process or LCI result information", "Modelling and validation - 1",
                                     "Modelling and validation - 2", "Administrative information"};

// A row of a group: a text box, a reference box (with Details and maybe Open), or a list.
enum class RowKind : std::uint8_t { text, reference, list };
// One line of the editor. The kind says how `field` is to be read: 0 is the base name in a text
// row, the source in a reference row and the flow diagrams in a list row. Code that looks for a
// field must therefore test the kind as well.
struct P2Row {
    int group;
    RowKind kind;
    const char* caption;
    QLineEdit* P2::*edit;   // text and reference rows
    int field;              // Process2Text, Process2Reference or the list (0 flow diagrams, 1 data sources)
};
// t2 and r2 turn the two enumerations into the plain number that `field` holds for both; T and R
// keep the table's rows short.
constexpr int t2(Process2Text t) { return static_cast<int>(t); }
constexpr int r2(Process2Reference r) { return static_cast<int>(r); }
constexpr RowKind T = RowKind::text;
constexpr RowKind R = RowKind::reference;

// Drives the constructor, fill, read and FormShow, so a new text or reference is added to the
// editor by one row here. Rows of the same group appear in table order, while the order between
// groups does not matter: "Quantitative reference" stands above "Geography" although its rows come
// later. A text or reference should have one row, as a second would overwrite the first one's box
// pointer.
const P2Row process2rows[] = {
    {datasetinformation, T, "Base name", &P2::BaseNameEdit, t2(Process2Text::basename)},
    {datasetinformation, T, "Category level 0", &P2::CategoryLevel0Edit, t2(Process2Text::categorylevel0)},
    {datasetinformation, T, "Category level 1", &P2::CategoryLevel1Edit, t2(Process2Text::categorylevel1)},
    {datasetinformation, T, "General comment", &P2::GeneralCommentEdit, t2(Process2Text::generalcomment)},
    {datasetinformation, T, "Stat. classif. code", &P2::StatisticalClassificationCodeEdit,
     t2(Process2Text::statisticalclassificationcode)},
    {datasetinformation, T, "Synonyms", &P2::SynonymsEdit, t2(Process2Text::synonyms)},
    {datasetinformation, T, "Mix type and loc.", &P2::MixTypeAndLocationEdit, t2(Process2Text::mixtypeandlocation)},
    {datasetinformation, R, "Ref. to source", &P2::ReferenceToSourceEdit, r2(Process2Reference::source)},
    {geography, T, "Location", &P2::LocationEdit, t2(Process2Text::location)},
    {geography, T, "Description of restrictions", &P2::DescriptionOfRestrictionstEdit,
     t2(Process2Text::descriptionofrestrictions)},
    {technology, T, "Techn. desc. and included processes and LCI results",
     &P2::TechnologyDescriptionAndIncludedProcessesAndLCIResultsEdit, t2(Process2Text::technologydescription)},
    {technology, T, "Technological applicability", &P2::TechnologicalApplicabilityEdit,
     t2(Process2Text::technologicalapplicability)},
    {technology, RowKind::list, "Ref. to technology flow diagramm or picture", nullptr, 0},
    {timegroup, T, "Reference year", &P2::ReferenceYearEdit, t2(Process2Text::referenceyear)},
    {timegroup, T, "Data set valid until", &P2::DataSetValidUntilEdit, t2(Process2Text::datasetvaliduntil)},
    {timegroup, T, "Time representativity description", &P2::TimeRepresentativityDescriptionEdit,
     t2(Process2Text::timerepresentativitydescription)},
    {quantitativereference, T, "Reference to reference flow", &P2::ReferenceToReferenceFlowEdit,
     t2(Process2Text::referencetoreferenceflow)},
    {quantitativereference, T, "Type", &P2::TypeEdit, t2(Process2Text::referencetype)},
    {lcamethod, T, "Type of data set", &P2::TypeOfDataSetEdit, t2(Process2Text::typeofdataset)},
    {lcamethod, T, "LCI method principle", &P2::LCIMethodPrincipleEdit, t2(Process2Text::lcimethodprinciple)},
    {lcamethod, T, "Deviation from LCI method principle", &P2::DeviationFromLCIMethodPrincipleEdit,
     t2(Process2Text::deviationfromlcimethodprinciple)},
    {lcamethod, T, "Allocation or system expansion principles", &P2::AllocationOrSystemExpansionPrinciplesEdit,
     t2(Process2Text::allocationprinciples)},
    {lcamethod, T, "Deviations from allocation or system expansion principles",
     &P2::DeviationsFromAllocationOrSystemExpansionPrinciplesEdit, t2(Process2Text::deviationsfromallocationprinciples)},
    {lcamethod, T, "Modelling constants", &P2::ModellingConstantsEdit, t2(Process2Text::modellingconstants)},
    {lcamethod, T, "Deviation from modelling constants", &P2::DeviationFromModellingConstantsEdit,
     t2(Process2Text::deviationfrommodellingconstants)},
    {lcamethod, R, "Ref. to LCI method and alloc. princ. and mod. const.s det.",
     &P2::ReferenceToLCIMethodAndAllocationPrinciplesAndModellingEdit, r2(Process2Reference::lcimethoddetails)},
    {datasources, T, "Data completeness principles", &P2::DataCompletenessPrinciplesEdit,
     t2(Process2Text::datacompleteness)},
    {datasources, T, "Deviation from data completeness principles", &P2::DeviationFromDataCompletenessPrinciplesEdit,
     t2(Process2Text::deviationfromdatacompleteness)},
    {datasources, T, "Data selection and combination principles", &P2::DataSelectionAndCombinationPrinciplesEdit,
     t2(Process2Text::dataselectionprinciples)},
    {datasources, T, "Deviation from data selection and combination principles",
     &P2::DeviationFromDataSelectionAndCombinationPrinciplesEdit, t2(Process2Text::deviationfromdataselectionprinciples)},
    {datasources, T, "Data treatment and extrapolations principles", &P2::DataTreatmentAndExtrapolationsPrinciplesEdit,
     t2(Process2Text::datatreatmentprinciples)},
    {datasources, T, "Deviation from data treatment and extrapolations principles",
     &P2::DeviationFromDataTreatmentAndExtrapolationsPrinciplesEdit,
     t2(Process2Text::deviationfromdatatreatmentprinciples)},
    {datasources, T, "Sampling procedure", &P2::SamplingProcedureEdit, t2(Process2Text::samplingprocedure)},
    {datasources, T, "Use advice for data set", &P2::UseAdviceForDataSetEdit, t2(Process2Text::useadvicefordataset)},
    {datasources, RowKind::list, "Ref. to data source", nullptr, 1},
    {conformity, R, "Ref. to conformity system", &P2::ReferenceToConformitySystemEdit,
     r2(Process2Reference::conformitysystem)},
    {conformity, T, "Approval of overall conformity", &P2::ApprovalOfOverallConformityEdit,
     t2(Process2Text::approvalofoverallconformity)},
    {conformity, T, "Nomenclature and hierarchy conformity", &P2::NomenclatureAndHierarchyConformityEdit,
     t2(Process2Text::nomenclatureconformity)},
    {conformity, T, "Methodological conformity", &P2::MethodologicalConformityEdit,
     t2(Process2Text::methodologicalconformity)},
    {conformity, T, "Review conformity", &P2::ReviewConformityEdit, t2(Process2Text::reviewconformity)},
    {conformity, T, "Documentation conformity", &P2::DocumentationConformityEdit,
     t2(Process2Text::documentationconformity)},
    {commissioner, R, "Ref. to commissioner", &P2::ReferenceToCommissionerEdit, r2(Process2Reference::commissioner)},
    {commissioner, T, "Intended application", &P2::IntendedApplicationEdit, t2(Process2Text::intendedapplication)},
    {datagenerator, R, "Ref. to person or entity generating the data set",
     &P2::ReferenceToPersonOrEntityGeneratingTheDataSetEdit, r2(Process2Reference::datagenerator)},
    {dataentry, R, "Ref. to data set format", &P2::ReferenceToDataSetFormatEdit, r2(Process2Reference::datasetformat)},
    {dataentry, R, "Ref. to origin of data set", &P2::ReferenceToOriginOfDataSetEdit,
     r2(Process2Reference::originofdataset)},
    {dataentry, R, "Ref. to person or entity entering the data", &P2::ReferenceToPersonOrEntityEnteringTheDataEdit,
     r2(Process2Reference::dataentryperson)},
    {dataentry, T, "Date and time completed", &P2::DateAndTimeCompletedEdit, t2(Process2Text::dateandtimecompleted)},
    {dataentry, R, "Data set use approval", &P2::DataSetUseApprovalEdit, r2(Process2Reference::datasetuseapproval)},
    {publication, T, "Data set version", &P2::DataSetVersionEdit, t2(Process2Text::datasetversion)},
    {publication, T, "Permanent data set URI", &P2::PermanentDataSetURIEdit, t2(Process2Text::permanentdataseturi)},
    {publication, T, "Work flow and publication status", &P2::WorkFlowAndPublicationStatusEdit,
     t2(Process2Text::workflowandpublicationstatus)},
    {publication, R, "Ref. to publication", &P2::ReferenceToPublicationEdit, r2(Process2Reference::publication)},
    {publication, R, "Ref. to ownership of data set", &P2::ReferenceToOwnershipOfDataSetEdit,
     r2(Process2Reference::ownership)},
    {publication, T, "Copyright", &P2::CopyrightEdit, t2(Process2Text::copyright)},
    {publication, T, "Access restrictions", &P2::AccessRestrictionsEdit, t2(Process2Text::accessrestrictions)},
};

}  // namespace

// Builds the form from the tables in three passes: the pages with two columns each, the group
// boxes in these columns, then the rows in their groups. The boxes are stored through the member
// pointers of the rows, so the named members are set without being mentioned here.
TProcessMetaInformation2Form::TProcessMetaInformation2Form(QWidget* owner)
    : TZorForm(owner, "Meta-information (ELCD)")
{
    std::vector<QHBoxLayout*> pages;
    for (const char* caption : process2pages) pages.push_back(new QHBoxLayout(addpage(caption)));
    std::vector<std::array<QVBoxLayout*, 2>> columns;
    for (QHBoxLayout* page : pages) {
        std::array<QVBoxLayout*, 2> pair{new QVBoxLayout, new QVBoxLayout};
        for (QVBoxLayout* column : pair) page->addLayout(column, 1);
        columns.push_back(pair);
    }
    // Filled in the order of process2groups, which makes a P2Group value the index of its layout.
    std::vector<QFormLayout*> groups;
    for (const GroupPlace& place : process2groups) {
        auto* box = new QGroupBox(place.title);
        groups.push_back(new QFormLayout(box));
        columns[static_cast<std::size_t>(place.page)][static_cast<std::size_t>(place.column)]->addWidget(box);
    }
    // The stretch has to come after the group boxes. It takes the spare height at the foot of a
    // column, so the groups stay at the top.
    for (auto& pair : columns)
        for (QVBoxLayout* column : pair) column->addStretch(1);

    // Added before the table's rows, which makes the UUID the first row of its group. It has no
    // row in the table, so fill and read handle it by name.
    UUIDEdit = readonlybox();
    groups[datasetinformation]->addRow("UUID", UUIDEdit);
    for (const P2Row& row : process2rows) {
        QFormLayout* group = groups[static_cast<std::size_t>(row.group)];
        if (row.kind == T) {
            this->*row.edit = new QLineEdit;
            // Comparing the member pointers finds the one text row that needs a button beside it.
            // The member was set on the line before, so it can be used by name here.
            if (row.edit == &P2::PermanentDataSetURIEdit) {
                PermanentDataSetURIOpenButton = button("Visit", "Open the permanent data set URI in the browser");
                group->addRow(row.caption, boxwithbuttons(PermanentDataSetURIEdit, {PermanentDataSetURIOpenButton}));
            } else {
                group->addRow(row.caption, this->*row.edit);
            }
        } else if (row.kind == R) {
            const auto which = static_cast<Process2Reference>(row.field);
            QLineEdit* box = readonlybox();
            this->*row.edit = box;
            // A reference to the array's element, so the assignment on the next line stores the
            // button in the form.
            QPushButton*& details = DetailsButtons[static_cast<std::size_t>(row.field)];
            details = detailsbuttonbeside();
            onclick(details, [this, which] { DetailsButtonClick(which); });
            // Stays null for a reference whose box is itself the link. Its place in OpenButtons is
            // then never set here, which is why FormShow asks referencelink before it uses that
            // array.
            QPushButton* open = nullptr;
            if (!referencelink(which)) {
                open = button("Open", "Open the digital file of the referenced source");
                OpenButtons[static_cast<std::size_t>(row.field)] = open;
                onclick(open, [this, which] { OpenButtonClick(which); });
            }
            group->addRow(row.caption, boxwithbuttons(box, {details, open}));
        } else {
            // The namespace has to be written out: inside the class, the member listgrid(int)
            // hides the function of the same name.
            StringGrid* grid = metainfodetail::listgrid();
            auto* detailsbutton = button("Details ...", "Show or change the selected reference");
            auto* openbutton = button("Open", "Open the digital file of the selected reference");
            auto* addbutton = button("Add ...", "Add a reference");
            const int list = row.field;
            (list == 0 ? ReferenceToTechnologyFlowDiagrammOrPictureStringGrid : ReferenceToDataSourceStringGrid) = grid;
            (list == 0 ? FlowDiagramDetailsButton : DataSourceDetailsButton) = detailsbutton;
            (list == 0 ? FlowDiagramOpenButton : DataSourceOpenButton) = openbutton;
            (list == 0 ? FlowDiagramAddButton : DataSourceAddButton) = addbutton;
            onclick(detailsbutton, [this, list] { ListDetailsButtonClick(list); });
            onclick(openbutton, [this, list] { ListOpenButtonClick(list); });
            onclick(addbutton, [this, list] { ListAddButtonClick(list); });
            // Selecting another entry can change whether there is a file to open, so a click in
            // the grid updates the Open button.
            connect(grid, &QAbstractItemView::clicked, this, [this, list] { guarded([this, list] { ListGridClick(list); }); });
            // The caption takes a row of its own above the grid, which then has the full width of
            // the group.
            group->addRow(new QLabel(row.caption));
            group->addRow(gridbuttons(grid, {detailsbutton, openbutton, addbutton}));
        }
    }
    // Possible only after the loop, which creates this button when it meets the row of the
    // permanent URI.
    onclick(PermanentDataSetURIOpenButton, [this] { PermanentDataSetURIOpenButtonClick(); });
    okcancelbuttons(buttonrow(), OKButton, CancelButton);
    dialogsize(this, 1100, 680);
}

// Finds the box through the table, so no second list of the reference boxes has to be kept. The
// kind is tested too, because the field numbers of texts and references overlap. All eleven
// references have a row, so null is not met for them.
QLineEdit* TProcessMetaInformation2Form::referencebox(Process2Reference which) const
{
    for (const P2Row& row : process2rows)
        if (row.kind == R && row.field == static_cast<int>(which)) return this->*row.edit;
    return nullptr;
}

// Gives the list inside m_view itself and no copy, so what the dialogs change is seen by FormShow
// and read(). 0 means the flow diagrams, any other number the data sources; listgrid follows the
// same rule for the grids.
std::vector<Treference2>& TProcessMetaInformation2Form::worklist(int list)
{
    return list == 0 ? m_view.flowdiagrams : m_view.datasources;
}

StringGrid* TProcessMetaInformation2Form::listgrid(int list) const
{
    return list == 0 ? ReferenceToTechnologyFlowDiagrammOrPictureStringGrid : ReferenceToDataSourceStringGrid;
}

// Keeps the whole view and writes the texts into their boxes. The reference boxes and the two
// lists are not filled here but in FormShow, which takes them from m_view each time it runs.
void TProcessMetaInformation2Form::fill(const ProcessMeta2View& view)
{
    m_view = view;
    filltext(UUIDEdit, view.uuid);
    for (const P2Row& row : process2rows)
        if (row.kind == T) filltext(this->*row.edit, view.texts[static_cast<std::size_t>(row.field)]);
}

// A locked form can be looked through but not accepted. The flag is kept beside the disabled
// button because accept tests it as well.
void TProcessMetaInformation2Form::setlocked(bool lock)
{
    locked = lock;
    OKButton->setEnabled(!lock);
}

// Starts from m_view, which carries the references and lists as the dialogs have left them, and
// puts the present texts of the boxes over it. m_view keeps the texts it was filled with, so use
// this result and not m_view for what the user typed.
ProcessMeta2View TProcessMetaInformation2Form::read() const
{
    ProcessMeta2View view = m_view;
    view.uuid = str(UUIDEdit->text());
    for (const P2Row& row : process2rows)
        if (row.kind == T) view.texts[static_cast<std::size_t>(row.field)] = str((this->*row.edit)->text());
    return view;
}

// Redraws what depends on the references and lists, on showing and after their buttons were used.
// The text rows are left out on purpose: m_view still has their texts from fill, and writing these
// again would undo what was typed since.
void TProcessMetaInformation2Form::FormShow()
{
    for (const P2Row& row : process2rows)
        if (row.kind == R) filltext(this->*row.edit, m_view.references[static_cast<std::size_t>(row.field)].shortDescription);
    for (int list : {0, 1}) showgrid(listgrid(list), shortdescriptiongrid(worklist(list)), listflags);
    // Reaches every edit box of the form, the link boxes among them, so it runs after the
    // reference texts were set and before the links are put on below.
    for (QLineEdit* edit : findChildren<QLineEdit*>()) setedithint(edit, false);
    for (std::size_t k = 0; k < process2referencecount; ++k) {
        const auto which = static_cast<Process2Reference>(k);
        // Two ways to the same file: a link box opens it by a click, and the other references have
        // an Open button, which is off when there is no digital file.
        if (referencelink(which))
            showreferencelink(referencebox(which), m_view.references[k], [this, which] {
                guarded([this, which] { OpenButtonClick(which); });
            });
        else
            OpenButtons[k]->setEnabled(hasdigitalfile(m_view.references[k], elcdfolder()));
    }
    PermanentDataSetURIOpenButton->setEnabled(!PermanentDataSetURIEdit->text().isEmpty());
    // Details needs an entry in the list, whichever is current, whereas Open depends on the
    // current one and is set by ListGridClick.
    FlowDiagramDetailsButton->setEnabled(!m_view.flowdiagrams.empty());
    DataSourceDetailsButton->setEnabled(!m_view.datasources.empty());
    // Comes last, because it reads the current row of the grids just shown anew.
    for (int list : {0, 1}) ListGridClick(list);
}

// The dialog works on the reference in m_view, and FormShow then shows its new short description
// and sets the link or Open button to match. It also runs after a cancel, where it changes
// nothing.
void TProcessMetaInformation2Form::DetailsButtonClick(Process2Reference which)
{
    editreference(reference(which), referencekind(which));
    FormShow();
}

// Serves the Open buttons and the link boxes alike. The reference is looked up at the click, so a
// change made through Details counts at once.
void TProcessMetaInformation2Form::OpenButtonClick(Process2Reference which)
{
    opendigitalfile(reference(which), elcdfolder());
}

void TProcessMetaInformation2Form::PermanentDataSetURIOpenButtonClick()
{
    visit(str(PermanentDataSetURIEdit->text()));
}

// Row 0 of the grid is the header, so the grid's row number is already the entry number, counted
// from 1, that editlistentry expects. The list may be shorter afterwards, hence the full redraw.
void TProcessMetaInformation2Form::ListDetailsButtonClick(int list)
{
    editlistentry(worklist(list), currentrow(listgrid(list)));
    FormShow();
}

void TProcessMetaInformation2Form::ListAddButtonClick(int list)
{
    addlistentry(worklist(list));
    FormShow();
}

void TProcessMetaInformation2Form::ListOpenButtonClick(int list)
{
    const int r = currentrow(listgrid(list));
    // Keeps the header and an empty grid from being used as an index; row 1 is element 0 of the
    // list.
    if (r >= 1 && r <= static_cast<int>(worklist(list).size()))
        opendigitalfile(worklist(list)[static_cast<std::size_t>(r - 1)], elcdfolder());
}

void TProcessMetaInformation2Form::ListGridClick(int list)
{
    const int r = currentrow(listgrid(list));
    // `entry` protects the access below: with no valid row, && stops before the list is indexed,
    // which matters when the list is empty. The inner choice of 0 just keeps the index from
    // becoming negative.
    const bool entry = r >= 1 && r <= static_cast<int>(worklist(list).size());
    (list == 0 ? FlowDiagramOpenButton : DataSourceOpenButton)
        ->setEnabled(entry && hasdigitalfile(worklist(list)[static_cast<std::size_t>(entry ? r - 1 : 0)], elcdfolder()));
}

// Checks what read() would return and stays open with the message when the UUID is no GUID.
// Nothing is stored here: whoever ran the dialog takes the view from read() after Accepted.
void TProcessMetaInformation2Form::accept()
{
    if (locked) return;
    if (const std::string problem = checkprocessmeta2view(read()); !problem.empty()) {
        showwarning(problem);
        return;
    }
    QDialog::accept();
}

// ---- the flow property dialog

TFlowPropertyForm::TFlowPropertyForm(QWidget* owner) : TZorForm(owner, "Flow property")
{
    // Every box of this dialog is read-only, so it shows a property without changing its values.
    MeanValueEdit = readonlybox();
    MinimumValueEdit = readonlybox();
    MaximumValueEdit = readonlybox();
    UncertaintyDistributionTypeEdit = readonlybox();
    RelativeStdDevInEdit = readonlybox();
    DataDerivationTypeStatusEdit = readonlybox();
    ReferenceEdit = readonlybox();
    DetailsButton = detailsbuttonbeside();
    auto* form = new QFormLayout;
    form->addRow("Mean value", MeanValueEdit);
    form->addRow("Minimum value", MinimumValueEdit);
    form->addRow("Maximum value", MaximumValueEdit);
    form->addRow("Uncertainty distribution type", UncertaintyDistributionTypeEdit);
    form->addRow("Relative StdDev in", RelativeStdDevInEdit);
    form->addRow("Data derivation type status", DataDerivationTypeStatusEdit);
    form->addRow("Reference", boxwithbuttons(ReferenceEdit, {DetailsButton}));
    body()->addLayout(form);
    body()->addStretch(1);
    okcancelbuttons(buttonrow(), OKButton, CancelButton);
    onclick(DetailsButton, [this] { DetailsButtonClick(); });
    dialogsize(this, 520, 280);
}

// Takes one row of the flow property grid. Cell 0 has no box here, and cell 1, the reference, is
// the last row on the form though it comes first in the cells. Missing cells read as empty: a row
// of three cells fills the reference, the mean and the minimum value and clears the other boxes.
void TFlowPropertyForm::fill(const std::vector<std::string>& row)
{
    const auto cell = [&row](std::size_t c) { return c < row.size() ? row[c] : std::string(); };
    filltext(ReferenceEdit, cell(1));
    filltext(MeanValueEdit, cell(2));
    filltext(MinimumValueEdit, cell(3));
    filltext(MaximumValueEdit, cell(4));
    filltext(UncertaintyDistributionTypeEdit, cell(5));
    filltext(RelativeStdDevInEdit, cell(6));
    filltext(DataDerivationTypeStatusEdit, cell(7));
}

void TFlowPropertyForm::DetailsButtonClick()
{
    // A copy goes into the dialog, so even an OK there leaves `reference`, and with it the flow's
    // view, as they were. The ' ' stands for neither source nor contact.
    Treference2 shown = reference;
    editreference(shown, ' ');
}

// ---- the ELCD flow editor

namespace {
using F2 = TFlowMetaInformation2Form;
// The group numbers in the first column of flow2boxes. The constructor asks boxgroup for every one
// of them once, wherever the group's page is, so their order here has no effect on the layout.
enum F2Group { flowinformation, name, quantitative, flowgeography, lcimethod, completeness, administrative };
constexpr int f2(Flow2Text t) { return static_cast<int>(t); }
// Ties each box to its text in FlowMeta2View; the constructor, fill and read all use this table.
// The row "Completeness other problem field" names no text, as Flow2Text has none for it.
const BoxRow<F2> flow2boxes[] = {
    {flowinformation, "Category level 0", &F2::CategoryLevel0Edit, f2(Flow2Text::categorylevel0)},
    {flowinformation, "Category level 1", &F2::CategoryLevel1Edit, f2(Flow2Text::categorylevel1)},
    {flowinformation, "CAS number", &F2::CASNumberEdit, f2(Flow2Text::casnumber)},
    {flowinformation, "General comment", &F2::GeneralCommentEdit, f2(Flow2Text::generalcomment)},
    {flowinformation, "Synonyms", &F2::SynonymsEdit, f2(Flow2Text::synonyms)},
    {flowinformation, "Sum formula", &F2::SumFormulaEdit, f2(Flow2Text::sumformula)},
    {name, "Base name", &F2::BaseNameEdit, f2(Flow2Text::basename)},
    {name, "Treatment standards routes", &F2::TreatmentStandardsRoutesEdit, f2(Flow2Text::treatmentstandardsroutes)},
    {name, "Mix type and location", &F2::MixTypeAndLocationEdit, f2(Flow2Text::mixtypeandlocation)},
    {name, "Flow properties", &F2::FlowPropertiesEdit, f2(Flow2Text::flowproperties)},
    {quantitative, "Ref. to reference flow property", &F2::ReferenceToReferenceFlowPropertyEdit,
     f2(Flow2Text::referencetoreferenceflowproperty)},
    {flowgeography, "Location of supply", &F2::LocationOfSupplyEdit, f2(Flow2Text::locationofsupply)},
    {lcimethod, "Type of data set", &F2::TypeOfDataSetEdit, f2(Flow2Text::typeofdataset)},
    {completeness, "Completeness other problem field", &F2::CompletenessOtherProblemFieldEdit},
    {administrative, "Date and time completed", &F2::DateAndTimeCompletedEdit, f2(Flow2Text::dateandtimecompleted)},
    {administrative, "Data set version", &F2::DataSetVersionEdit, f2(Flow2Text::datasetversion)},
    {administrative, "Permanent data set URI", &F2::PermanentDataSetURIEdit, f2(Flow2Text::permanentdataseturi)},
    {administrative, "Copyright", &F2::CopyrightEdit, f2(Flow2Text::copyright)},
    {administrative, "Access restrictions", &F2::AccessRestrictionsEdit, f2(Flow2Text::accessrestrictions)},
};

// A titled frame around a grid and its buttons. The frame has no parent until the caller adds it
// to a layout. `low` is passed on to gridbuttons, and the flow property page is the one place that
// gives false.
QGroupBox* gridgroup(const char* title, StringGrid* grid, std::initializer_list<QPushButton*> buttons, bool low = true)
{
    auto* box = new QGroupBox(title);
    (new QVBoxLayout(box))->addWidget(gridbuttons(grid, buttons, low));
    return box;
}
}  // namespace

// Builds the four pages in turn and connects the buttons at the end, when all of them exist. The
// plain boxes come from flow2boxes; the read-only references, the grids and their buttons are
// added by hand to the layouts that boxgroup hands back.
TFlowMetaInformation2Form::TFlowMetaInformation2Form(QWidget* owner) : TZorForm(owner, "Meta-information (ELCD)")
{
    const std::span<const BoxRow<F2>> boxes(flow2boxes);
    // Takes the members by reference in order to set them. It must run before the gridgroup call
    // for the same grid, because the button list there copies the pointers as they are at that
    // moment.
    const auto listbuttons = [](QPushButton*& add, QPushButton*& edit, QPushButton*& remove) {
        add = button("Add ...", "Add an entry");
        edit = button("Edit ...", "Edit the selected entry");
        remove = button("Delete ...", "Delete the selected entry");
    };

    // "Flow information"
    QWidget* flowpage = addpage("Flow information");
    QFormLayout* information = nullptr;
    QGroupBox* informationbox = boxgroup(this, "Data set information", boxes, flowinformation, &information);
    UUIDEdit = readonlybox();
    // Rows count from 0, so the UUID becomes the third row of the group.
    information->insertRow(2, "UUID", UUIDEdit);
    StatisticalClassificationStringGrid = listgrid();
    listbuttons(StatisticalClassificationAddButton, StatisticalClassificationEditButton,
                StatisticalClassificationDeleteButton);
    information->addRow(gridgroup("Statistical classification", StatisticalClassificationStringGrid,
                                  {StatisticalClassificationAddButton, StatisticalClassificationEditButton,
                                   StatisticalClassificationDeleteButton}));
    ReferenceToSourceStringGrid = listgrid();
    listbuttons(ReferenceToSourceAddButton, ReferenceToSourceEditButton, ReferenceToSourceDeleteButton);
    information->addRow(gridgroup("Statistical classification - reference to source", ReferenceToSourceStringGrid,
                                  {ReferenceToSourceAddButton, ReferenceToSourceEditButton,
                                   ReferenceToSourceDeleteButton}));
    // The "Name" group is a row inside "Data set information", below the two grids, and not a
    // group of the page.
    information->addRow(boxgroup(this, "Name", boxes, name));
    auto* flowlayout = new QHBoxLayout(flowpage);
    flowlayout->addWidget(informationbox, 3);
    auto* flowright = new QVBoxLayout;
    flowright->addWidget(boxgroup(this, "Quantitative reference", boxes, quantitative));
    flowright->addWidget(boxgroup(this, "Geography", boxes, flowgeography));
    flowright->addStretch(1);
    flowlayout->addLayout(flowright, 2);

    // "Modelling and validation"
    QWidget* modellingpage = addpage("Modelling and validation");
    QFormLayout* complete = nullptr;
    QGroupBox* completenessbox = boxgroup(this, "Completeness", boxes, completeness, &complete);
    ReferenceToConformitySystemEdit = readonlybox();
    ConformitySystemDetailsButton = detailsbuttonbeside();
    ConformitySystemDetailsButton->hide();
    complete->addRow("Ref. to conformity system",
                     boxwithbuttons(ReferenceToConformitySystemEdit, {ConformitySystemDetailsButton}));
    ReferenceToSupportedImpactAssessmentMethodsStringGrid = listgrid();
    listbuttons(ReferenceToSupportedImpactAssessmentMethodsAddButton,
                ReferenceToSupportedImpactAssessmentMethodsEditButton,
                ReferenceToSupportedImpactAssessmentMethodsDeleteButton);
    // Kept as a member because fill switches the whole group on or off with the kind of flow.
    SupportedMethodsGroupBox = gridgroup("Reference to supported impact assessment methods",
                                         ReferenceToSupportedImpactAssessmentMethodsStringGrid,
                                         {ReferenceToSupportedImpactAssessmentMethodsAddButton,
                                          ReferenceToSupportedImpactAssessmentMethodsEditButton,
                                          ReferenceToSupportedImpactAssessmentMethodsDeleteButton});
    complete->addRow(SupportedMethodsGroupBox);
    CompletenessAvailabilityImpactFactorsStringGrid = listgrid();
    listbuttons(CompletenessAvailabilityImpactFactorsAddButton, CompletenessAvailabilityImpactFactorsEditButton,
                CompletenessAvailabilityImpactFactorsDeleteButton);
    complete->addRow(gridgroup("Completeness availability impact factors",
                               CompletenessAvailabilityImpactFactorsStringGrid,
                               {CompletenessAvailabilityImpactFactorsAddButton,
                                CompletenessAvailabilityImpactFactorsEditButton,
                                CompletenessAvailabilityImpactFactorsDeleteButton}));
    auto* modellinglayout = new QVBoxLayout(modellingpage);
    modellinglayout->addWidget(boxgroup(this, "LCI method", boxes, lcimethod));
    modellinglayout->addWidget(completenessbox, 1);

    // "Administrative information"
    QWidget* administrativepage = addpage("Administrative information");
    QFormLayout* admin = nullptr;
    QGroupBox* adminbox = boxgroup(this, "Administrative information", boxes, administrative, &admin);
    PermanentDataSetURIButton = button("Visit", "Open the permanent data set URI in the browser");
    // The box was already placed by boxgroup from the table, so the button has to be brought to it
    // afterwards.
    besidebox(admin, PermanentDataSetURIEdit, {PermanentDataSetURIButton});
    ReferenceToDataSetFormatEdit = readonlybox();
    DataSetFormatDetailsButton = detailsbuttonbeside();
    ReferenceToPersonOrEntityEnteringTheDataEdit = readonlybox();
    DataEnteredByDetailsButton = detailsbuttonbeside();
    ReferenceToOwnershipOfDataSetEdit = readonlybox();
    OwnershipDetailsButton = detailsbuttonbeside();
    admin->addRow("Ref. to data set format", boxwithbuttons(ReferenceToDataSetFormatEdit, {DataSetFormatDetailsButton}));
    admin->addRow("Ref. to person or entity entering the data",
                  boxwithbuttons(ReferenceToPersonOrEntityEnteringTheDataEdit, {DataEnteredByDetailsButton}));
    admin->addRow("Ref. to ownership of data set",
                  boxwithbuttons(ReferenceToOwnershipOfDataSetEdit, {OwnershipDetailsButton}));
    auto* administrativelayout = new QVBoxLayout(administrativepage);
    administrativelayout->addWidget(adminbox);
    administrativelayout->addStretch(1);

    // "Flow properties and LCIA factors"
    QWidget* propertypage = addpage("Flow properties and LCIA factors");
    FlowPropertiesStringGrid = listgrid();
    FlowPropertiesEditButton = button("Edit ...", "Show the selected flow property");
    FlowPropertiesAddButton = button("Add ...", "Add a flow property data set");
    (new QVBoxLayout(propertypage))
        ->addWidget(gridgroup("Flow properties", FlowPropertiesStringGrid, {FlowPropertiesEditButton, FlowPropertiesAddButton},
                               false));

    okcancelbuttons(buttonrow(), OKButton, CancelButton);
    onclick(PermanentDataSetURIButton, [this] { PermanentDataSetURIButtonClick(); });
    // These three name the references in m_view, which are looked up at the click, so they act on
    // the view that fill put in last.
    onclick(DataSetFormatDetailsButton, [this] { viewreference(m_view.datasetformat); });
    onclick(DataEnteredByDetailsButton, [this] { viewreference(m_view.dataenteredby); });
    onclick(OwnershipDetailsButton, [this] { viewreference(m_view.ownership); });
    connect(StatisticalClassificationStringGrid, &QAbstractItemView::clicked, this,
            [this] { guarded([this] { StatisticalClassificationStringGridClick(); }); });
    onclick(StatisticalClassificationAddButton, [this] { StatisticalClassificationAddButtonClick(); });
    onclick(StatisticalClassificationEditButton, [this] { StatisticalClassificationEditButtonClick(); });
    onclick(StatisticalClassificationDeleteButton, [this] { StatisticalClassificationDeleteButtonClick(); });
    onclick(ReferenceToSourceAddButton, [this] { ReferenceToSourceAddButtonClick(); });
    onclick(ReferenceToSourceEditButton, [this] { ReferenceToSourceEditButtonClick(); });
    onclick(ReferenceToSourceDeleteButton, [this] { ReferenceToSourceDeleteButtonClick(); });
    onclick(ReferenceToSupportedImpactAssessmentMethodsAddButton,
            [this] { ReferenceToSupportedImpactAssessmentMethodsAddButtonClick(); });
    onclick(ReferenceToSupportedImpactAssessmentMethodsEditButton,
            [this] { ReferenceToSupportedImpactAssessmentMethodsEditButtonClick(); });
    onclick(ReferenceToSupportedImpactAssessmentMethodsDeleteButton,
            [this] { ReferenceToSupportedImpactAssessmentMethodsDeleteButtonClick(); });
    onclick(CompletenessAvailabilityImpactFactorsAddButton, [this] { CompletenessAvailabilityImpactFactorsAddButtonClick(); });
    onclick(CompletenessAvailabilityImpactFactorsEditButton,
            [this] { CompletenessAvailabilityImpactFactorsEditButtonClick(); });
    onclick(CompletenessAvailabilityImpactFactorsDeleteButton,
            [this] { CompletenessAvailabilityImpactFactorsDeleteButtonClick(); });
    onclick(FlowPropertiesEditButton, [this] { FlowPropertiesEditButtonClick(); });
    onclick(FlowPropertiesAddButton, [this] { FlowPropertiesAddButtonClick(); });
    // These two are the grids that griddoubleclick answers for.
    connectgrid(StatisticalClassificationStringGrid);
    connectgrid(ReferenceToSourceStringGrid);
    dialogsize(this, 1000, 680);
}

// Keeps the view and shows the parts that FormShow leaves alone: the texts, the three single
// references and the property grid. The lists are drawn by FormShow.
void TFlowMetaInformation2Form::fill(const FlowMeta2View& view)
{
    m_view = view;
    filltext(UUIDEdit, view.uuid);
    fillboxes(this, std::span<const BoxRow<F2>>(flow2boxes), view.texts);
    filltext(ReferenceToDataSetFormatEdit, view.datasetformat.shortDescription);
    filltext(ReferenceToPersonOrEntityEnteringTheDataEdit, view.dataenteredby.shortDescription);
    filltext(ReferenceToOwnershipOfDataSetEdit, view.ownership.shortDescription);
    // The two kinds of flow exclude each other here: an economic one has a location of supply, an
    // environmental one supported methods. Disabling a box leaves its text in place.
    LocationOfSupplyEdit->setEnabled(view.economic);
    SupportedMethodsGroupBox->setEnabled(!view.economic);
    showpropertygrid();
}

// m_view supplies the lists, properties and references, and the boxes supply the texts. The
// completeness factors are a member of their own, completenessfactors, and no part of this result.
FlowMeta2View TFlowMetaInformation2Form::read() const
{
    FlowMeta2View view = m_view;
    view.uuid = str(UUIDEdit->text());
    readboxes(this, std::span<const BoxRow<F2>>(flow2boxes), view.texts);
    return view;
}

// Kept apart from FormShow because the properties change in two places only, in fill and after
// Add. The flags lack nofixedcol, so this grid keeps its fixed first column, unlike the other
// lists.
void TFlowMetaInformation2Form::showpropertygrid()
{
    showgrid(FlowPropertiesStringGrid, flowpropertygrid(m_view.properties), gridflag::fitwidths);
    FlowPropertiesEditButton->setEnabled(!m_view.properties.empty());
}

// Runs again after every change of the classifications, their sources, the supported methods or
// the completeness factors. It does not write to the text boxes, so typed texts survive these
// redraws.
void TFlowMetaInformation2Form::FormShow()
{
    for (QLineEdit* edit : {BaseNameEdit, CategoryLevel0Edit, CategoryLevel1Edit, UUIDEdit,
                            ReferenceToReferenceFlowPropertyEdit, TypeOfDataSetEdit, DateAndTimeCompletedEdit,
                            DataSetVersionEdit, PermanentDataSetURIEdit, CopyrightEdit, AccessRestrictionsEdit,
                            ReferenceToDataSetFormatEdit, ReferenceToPersonOrEntityEnteringTheDataEdit,
                            ReferenceToOwnershipOfDataSetEdit, CASNumberEdit, SumFormulaEdit, GeneralCommentEdit})
        setedithint(edit, false);
    showgrid(StatisticalClassificationStringGrid, classificationgrid(m_view.classifications), listflags);
    showgrid(ReferenceToSupportedImpactAssessmentMethodsStringGrid,
             numberedreferencegrid(m_view.supportedmethods, "ReferenceToSupportedImpactAssessmentMethods"),
             listflags);
    showgrid(CompletenessAvailabilityImpactFactorsStringGrid, completenessgrid(completenessfactors),
             listflags);
    // Must come after the classification grid was drawn: the sources grid and the buttons depend
    // on that grid's current row, which may have moved when an entry was added or deleted.
    StatisticalClassificationStringGridClick();
}

// Shows the sources of the current classification and sets the buttons of all four lists. Those of
// the methods and completeness factors do not depend on this row but are set here too, so that
// FormShow has one place for them.
void TFlowMetaInformation2Form::StatisticalClassificationStringGridClick()
{
    const int r = currentrow(StatisticalClassificationStringGrid);
    showgrid(ReferenceToSourceStringGrid, classificationsourcegrid(m_view.classifications, r), listflags);
    const Flow2ListState state = flow2liststate(m_view, r, completenessfactors.size());
    StatisticalClassificationEditButton->setEnabled(state.classificationeditdelete);
    StatisticalClassificationDeleteButton->setEnabled(state.classificationeditdelete);
    ReferenceToSourceAddButton->setEnabled(state.sourceadd);
    ReferenceToSourceEditButton->setEnabled(state.sourceeditdelete);
    ReferenceToSourceDeleteButton->setEnabled(state.sourceeditdelete);
    ReferenceToSupportedImpactAssessmentMethodsEditButton->setEnabled(state.methodeditdelete);
    ReferenceToSupportedImpactAssessmentMethodsDeleteButton->setEnabled(state.methodeditdelete);
    CompletenessAvailabilityImpactFactorsEditButton->setEnabled(state.completenesseditdelete);
    CompletenessAvailabilityImpactFactorsDeleteButton->setEnabled(state.completenesseditdelete);
}

// Gets the reference out of m_view itself, not a copy as in the flow property dialog. The ' '
// names no kind of data set, so Select starts in the ELCD folder.
void TFlowMetaInformation2Form::viewreference(Treference2& reference) { editreference(reference, ' '); }

void TFlowMetaInformation2Form::PermanentDataSetURIButtonClick() { visit(str(PermanentDataSetURIEdit->text())); }

void TFlowMetaInformation2Form::StatisticalClassificationAddButtonClick()
{
    std::string text = "new statistical classification";
    // The text is the proposal shown in the input box; any answer but 1 leaves the list as it was.
    if (inputtext(text, "Statistical classification") != 1) return;
    // A new classification starts without sources; these are added with the buttons of the second
    // grid while it is the current row.
    m_view.classifications.push_back({text, {}});
    FormShow();
}

void TFlowMetaInformation2Form::StatisticalClassificationEditButtonClick()
{
    const int r = currentrow(StatisticalClassificationStringGrid);
    if (r < 1 || r > static_cast<int>(m_view.classifications.size())) return;
    // The entry's own string is handed to the input box, so nothing has to be copied back. Its
    // sources are not touched.
    inputtext(m_view.classifications[static_cast<std::size_t>(r - 1)].classification, "Edit statistical classification");
    FormShow();
}

void TFlowMetaInformation2Form::StatisticalClassificationDeleteButtonClick()
{
    // No range test is needed here, since removeentry refuses a row outside the list and leaves it
    // unchanged. The sources of the classification go with it.
    removeentry(m_view.classifications, currentrow(StatisticalClassificationStringGrid));
    FormShow();
}

void TFlowMetaInformation2Form::ReferenceToSourceAddButtonClick()
{
    const int r = currentrow(StatisticalClassificationStringGrid);
    // Tested before the file dialog opens, so the user is not asked for a source that no
    // classification could take.
    if (r < 1 || r > static_cast<int>(m_view.classifications.size())) return;
    if (const std::optional<Treference2> reference = chosenreference("sources"))
        m_view.classifications[static_cast<std::size_t>(r - 1)].referenceToSource.push_back(*reference);
    FormShow();
}

void TFlowMetaInformation2Form::ReferenceToSourceEditButtonClick()
{
    const int r = currentrow(StatisticalClassificationStringGrid);
    if (r < 1 || r > static_cast<int>(m_view.classifications.size())) return;
    auto& sources = m_view.classifications[static_cast<std::size_t>(r - 1)].referenceToSource;
    const int s = currentrow(ReferenceToSourceStringGrid);
    // Both rows count from 1 and both must be valid: with classification 2 and source 1 current,
    // classifications[1].referenceToSource[0] is shown.
    if (s < 1 || s > static_cast<int>(sources.size())) return;
    viewreference(sources[static_cast<std::size_t>(s - 1)]);
    FormShow();
}

void TFlowMetaInformation2Form::ReferenceToSourceDeleteButtonClick()
{
    const int r = currentrow(StatisticalClassificationStringGrid);
    if (r < 1 || r > static_cast<int>(m_view.classifications.size())) return;
    // The row of the classification had to be tested above because it is used as an index; the row
    // of the source is tested by removeentry.
    removeentry(m_view.classifications[static_cast<std::size_t>(r - 1)].referenceToSource,
                currentrow(ReferenceToSourceStringGrid));
    FormShow();
}

void TFlowMetaInformation2Form::ReferenceToSupportedImpactAssessmentMethodsAddButtonClick()
{
    // The file must lie in the folder "lciamethods"; without a usable choice nothing is added and
    // the redraw below shows the same list.
    if (const std::optional<Treference2> reference = chosenreference("lciamethods"))
        m_view.supportedmethods.push_back(*reference);
    FormShow();
}

void TFlowMetaInformation2Form::ReferenceToSupportedImpactAssessmentMethodsEditButtonClick()
{
    const int r = currentrow(ReferenceToSupportedImpactAssessmentMethodsStringGrid);
    if (r < 1 || r > static_cast<int>(m_view.supportedmethods.size())) return;
    viewreference(m_view.supportedmethods[static_cast<std::size_t>(r - 1)]);
    FormShow();
}

void TFlowMetaInformation2Form::ReferenceToSupportedImpactAssessmentMethodsDeleteButtonClick()
{
    // As with the classifications, a row outside the list removes nothing.
    removeentry(m_view.supportedmethods, currentrow(ReferenceToSupportedImpactAssessmentMethodsStringGrid));
    FormShow();
}

void TFlowMetaInformation2Form::CompletenessAvailabilityImpactFactorsAddButtonClick()
{
    std::string text = "new item";
    if (inputtext(text, "Completeness availability impact factors") != 1) return;
    // The second value is the same for every new factor, and no button of this editor changes it.
    // The list is a member of the form and no part of m_view.
    completenessfactors.push_back({text, "Fully available"});
    FormShow();
}

void TFlowMetaInformation2Form::CompletenessAvailabilityImpactFactorsEditButtonClick()
{
    const int r = currentrow(CompletenessAvailabilityImpactFactorsStringGrid);
    if (r < 1 || r > static_cast<int>(completenessfactors.size())) return;
    // Changes the type text in place; the factor's other value stays as it is.
    inputtext(completenessfactors[static_cast<std::size_t>(r - 1)].type, "Edit completeness availability impact factors");
    FormShow();
}

void TFlowMetaInformation2Form::CompletenessAvailabilityImpactFactorsDeleteButtonClick()
{
    removeentry(completenessfactors, currentrow(CompletenessAvailabilityImpactFactorsStringGrid));
    FormShow();
}

// Despite the name of its button this only shows the property: the dialog gets copies of the row
// and the reference, and its result is not used.
void TFlowMetaInformation2Form::FlowPropertiesEditButtonClick()
{
    const int r = currentrow(FlowPropertiesStringGrid);
    if (r < 1 || r > static_cast<int>(m_view.properties.size())) return;
    TFlowPropertyForm dialog(this);
    dialog.fill(m_view.properties[static_cast<std::size_t>(r - 1)]);
    // Row r and reference r belong together. The size is tested on its own, because the two lists
    // are separate vectors; a row without a reference leaves the one in the dialog at its initial
    // state.
    if (r <= static_cast<int>(m_view.propertyreferences.size()))
        dialog.reference = m_view.propertyreferences[static_cast<std::size_t>(r - 1)];
    dialog.exec();
}

void TFlowMetaInformation2Form::FlowPropertiesAddButtonClick()
{
    const std::optional<Treference2> reference = chosenreference("flowproperties");
    if (!reference) return;
    // Adds the row and its reference together, which keeps the two lists of the same length in
    // step. Appending one without the other would break the rule that element r belongs to row r.
    addflowproperty(m_view, *reference);
    // FormShow does not draw the property grid, so it has to be redrawn here.
    showpropertygrid();
}

// A double click does the same as the Edit button of its grid. The handlers take the row from the
// grid's current row and use `row` for nothing, so it serves here just to ignore the header.
void TFlowMetaInformation2Form::griddoubleclick(StringGrid* grid, int /*col*/, int row)
{
    if (row == 0) return;
    if (grid == StatisticalClassificationStringGrid) StatisticalClassificationEditButtonClick();
    if (grid == ReferenceToSourceStringGrid) ReferenceToSourceEditButtonClick();
}

// The same check before closing as in the process editor, but without a lock. A UUID or other
// value that the check refuses keeps the dialog open with all texts in place.
void TFlowMetaInformation2Form::accept()
{
    if (const std::string problem = checkflowmeta2view(read()); !problem.empty()) {
        showwarning(problem);
        return;
    }
    QDialog::accept();
}
