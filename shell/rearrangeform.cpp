/*
 * Runs item manager commands that act on a whole list or on the place of one item in it. Each
 * command is a free function that gets the manager's form, opens a dialog or asks for
 * confirmation, hands the work to the model, and then refreshes the form. The dialog classes hold
 * the user's choices; a command reads them from the widgets or fields once exec() has returned
 * Accepted. The commands become reachable when installrearrangecommands() hangs them on the
 * manager's hooks.
 */
#include "shell/rearrangeform.h"

#include "model/flows.h"
#include "model/rearrange.h"
#include "model/status.h"
#include "shell/detail/okcancel.h"
#include "shell/itemcommands.h"
#include "shell/manageitemsform.h"
#include "shell/processconversionsform.h"
#include "toolkit/formlayout.h"
#include "toolkit/progress.h"
#include "toolkit/uiservices.h"
#include "toolkit/widgets.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <array>

namespace {

using K = ItemKind;

// Made without a parent: the form layout it is added to hands it over to the dialog. The boxes
// show names and take no typing.
QLineEdit* readonlybox()
{
    auto* box = new QLineEdit;
    box->setReadOnly(true);
    return box;
}

// The kinds whose sort key and Change code text know a full name.
bool hasfullname(ItemKind kind)
{
    // Also the gate of changecode(): a kind missing here gets no codes rewritten, even if its
    // items have a code field.
    return kind == K::economicflows || kind == K::environmentalflows || kind == K::processes ||
           kind == K::categories || kind == K::industries;
}

// Every command that changes data ends so: the project counts as changed, the window shows it.
void changed(TManageItemsForm& form)
{
    status->markmodified();
    form.FormClick();
}

// The dialog's kind and item must be set before exec(), because FormShow() reads them to fill the
// boxes. Item number 0 means that nothing is selected. Marking the project as changed is left to
// form.moveitem(), unlike in the commands that end in changed().
void movetoposition(TManageItemsForm& form)
{
    const std::int32_t item = form.selecteditem();
    if (item == 0) return;
    TMoveItemForm dialog(&form);
    dialog.kind = kindletter(form.kind());
    dialog.item = item;
    if (dialog.exec() != QDialog::Accepted) return;
    form.moveitem(dialog.newposition);
}

// The question comes first because the old order is not kept anywhere here, so this command offers
// no way back to it.
void sortitemsofview(TManageItemsForm& form)
{
    if (!askconfirmation("This will rearrange all items in alphabetical order. Continue?")) return;
    const ItemKind kind = form.kind();
    bool sorted = false;
    {
        // The inner block ends the progress task before the form is refreshed. The flag `sorted`
        // lives outside it, to carry the result of sortitems() past the end of the task.
        ProgressTask progress;
        withitemlist(kind, [&](auto& list) {
            progress->setmessage("Sorting " + std::to_string(sortcount(list)) + " items");
            progress->showcancel();
            sorted = sortitems(list, hasfullname(kind), &*progress);
        });
        progress.finish();
    }
    // A new order is a change the project file must keep.
    if (sorted) status->markmodified();
    form.FormClick();
}

// Button 0 is "Lock", so the argument of changeprocesslocks() is true for locking and false for
// unlocking. A false result brings up the message that something could not be unlocked.
void changelock(TManageItemsForm& form)
{
    TChangeLockForm dialog(&form);
    if (dialog.exec() != QDialog::Accepted) return;
    if (form.kind() == K::processes && !changeprocesslocks(dialog.ActionButtons->checkedId() == 0))
        showinformation(cannotunlockmessage);
    changed(form);
}

// Gathers the dialog's choices into ChangeCodeOptions, lets codeitems() pick the items they cover,
// and has changecodes() rewrite just those. The selection is read before the dialog opens, for the
// choice "Only selected item".
void changecode(TManageItemsForm& form)
{
    const ItemKind kind = form.kind();
    const std::int32_t selected = form.selecteditem();
    TChangeCodeForm dialog(&form);
    dialog.setview(kind);
    if (dialog.exec() != QDialog::Accepted) return;
    ChangeCodeOptions options;
    // checkedId() is -1 when no button is checked; std::max turns that into 0, the first choice.
    // The button numbers are cast straight to the enums, so a reordering of the buttons must go
    // along with the enum values.
    options.items = static_cast<ChangeCodeOptions::Items>(std::max(dialog.ActionButtons->checkedId(), 0));
    options.text = static_cast<ChangeCodeOptions::Text>(std::max(dialog.CodeButtons->checkedId(), 0));
    options.prefix = str(dialog.PrefixEdit->text());
    options.suffix = str(dialog.SuffixEdit->text());
    bool cancelled = false;
    withitemlist(kind, [&](auto& list) {
        // The lambda is compiled for each list type withitemlist() can pass. The requires test
        // drops the body for lists whose items have no code field, which would not compile
        // otherwise.
        if constexpr (requires { list.items[0].code; }) {
            if (!hasfullname(kind)) return;
            const std::vector<std::int32_t> items = codeitems(list, options, selected);
            if (items.empty()) return;
            // Codes are often keys to other data: a rewrite of many asks first.
            if (!askconfirmation("This will change the code of " + std::to_string(items.size()) + " items. Continue?")) {
                // The return below leaves just the lambda; this flag tells the command itself to
                // stop before it marks the project as changed.
                cancelled = true;
                return;
            }
            changecodes(list, options, items);
        }
    });
    if (cancelled) return;
    changed(form);
}

// One list of flows serves the count, the warnings and the deletion, so what the user confirms is
// what goes. With 3 flows the question starts "This will delete 3 economic flows", followed by the
// alternatives and allocations that suffer, where there are such.
void removecutoff(TManageItemsForm& form)
{
    const std::vector<std::int32_t> flows = cutoffflows();
    if (flows.empty()) {
        showinformation("No economic flows with cut-off");
        return;
    }
    const std::string m = std::to_string(flows.size());
    std::string question = "This will delete " + m + " economic flows";
    const std::vector<std::int32_t> losers = alternativesusing(flows);
    if (!losers.empty()) {
        question += "\nThese alternatives lose a reference flow:";
        for (std::int32_t a : losers) question += "\n" + alternatives->getlabel(a) + " " + alternatives->getname(a);
    }
    // A co-product cut off by hand leaves its process with the share its allocation gives it;
    // the flow's going takes that allocation along.
    if (const std::vector<std::string> losses = allocationlosses(flows); !losses.empty()) {
        question += "\nThe allocation of these processes goes or changes with them:";
        for (const std::string& line : losses) question += "\n" + line;
    }
    if (!askconfirmation(question)) return;
    {
        ProgressTask progress("Deleting " + m + " economic flows");
        removeflows(flows, &*progress);
        progress.finish();
    }
    changed(form);
}

}  // namespace

// --- Move item

TMoveItemForm::TMoveItemForm(QWidget* owner) : TZorForm(owner, "Move item")
{
    ItemEdit = readonlybox();
    NewPositionComboBox = new QComboBox;
    NewPositionComboBox->setMaxVisibleItems(20);
    AfterEdit = readonlybox();
    BeforeEdit = readonlybox();
    auto* rows = new QFormLayout;
    rows->addRow(qt("&Item"), ItemEdit);
    rows->addRow(qt("&New position"), NewPositionComboBox);
    rows->addRow(qt("&After"), AfterEdit);
    rows->addRow(qt("&Before"), BeforeEdit);
    body()->addLayout(rows);
    detail::addokcancel(this, buttonrow(), OKButton, CancelButton);
    detail::dialoglayout(this, 420, 200);
    NewPositionComboBox->setFocus();
    connect(NewPositionComboBox, &QComboBox::currentIndexChanged, this,
            [this] { guarded([this] { NewPositionComboBoxChange(); }); });
}

// Needs `kind` and `item` from the caller; `kind` must be a letter that itemkindofletter() knows,
// as the result is used without a test. Labels go in from item 1 on, so list index and item number
// differ by one: item 4 is preselected at index 3.
void TMoveItemForm::FormShow()
{
    const ItemKind list = *itemkindofletter(kind);
    std::vector<std::string> labels;
    withitemlist(list, [&](const auto& items) {
        ItemEdit->setText(qt(items.getdisplayname(item)));
        for (std::int32_t k = 1; k <= items.count; ++k) labels.push_back(items.getlabel(k));
    });
    {
        // Filling the list and setting the index would each fire currentIndexChanged and run the
        // handler on a half-filled dialog. The signals are held back, and the handler is called
        // once afterwards.
        const QSignalBlocker quiet(NewPositionComboBox);
        fillcombo(NewPositionComboBox, labels);
        NewPositionComboBox->setCurrentIndex(item - 1);
    }
    NewPositionComboBoxChange();
}

// Shows between which items the moved one would land. moveneighbours() gets the item's present
// place as well as the new one and fetches the names through the lambda.
void TMoveItemForm::NewPositionComboBoxChange()
{
    const ItemKind list = *itemkindofletter(kind);
    const std::int32_t p = NewPositionComboBox->currentIndex() + 1;
    withitemlist(list, [&](const auto& items) {
        const MoveNeighbours shown =
            moveneighbours(item, p, items.count, [&items](std::int32_t k) { return items.getdisplayname(k); });
        AfterEdit->setText(qt(shown.after));
        BeforeEdit->setText(qt(shown.before));
    });
}

// The position is stored before the base class closes the dialog, so the caller finds it set when
// exec() returns; after Cancel it keeps its former value.
void TMoveItemForm::accept()
{
    newposition = NewPositionComboBox->currentIndex() + 1;
    TZorForm::accept();
}

// --- Change lock

TChangeLockForm::TChangeLockForm(QWidget* owner) : TZorForm(owner, "Change lock")
{
    ActionButtons = new QButtonGroup(this);
    ActionRadioGroup = radiogroup("Action", {"&Lock all items", "&Unlock all items"}, ActionButtons);
    body()->addWidget(ActionRadioGroup);
    detail::addokcancel(this, buttonrow(), OKButton, CancelButton);
    detail::dialoglayout(this, 260, 150);
}

// --- Change code

TChangeCodeForm::TChangeCodeForm(QWidget* owner) : TZorForm(owner, "Change code")
{
    ActionButtons = new QButtonGroup(this);
    ActionRadioGroup =
        radiogroup("Items", {"&All items", "All items &without a code", "&Only selected item"}, ActionButtons);
    PrefixEdit = new QLineEdit(qt("<"));
    SuffixEdit = new QLineEdit(qt(">"));
    CodeButtons = new QButtonGroup(this);
    CodeRadioGroup = radiogroup("Code", {"Name", "Full name", "ID"}, CodeButtons);
    auto* code = new QGroupBox(qt("Code"));
    auto* fields = new QFormLayout;
    fields->addRow(qt("Prefix"), PrefixEdit);
    fields->addRow(qt("Suffix"), SuffixEdit);
    auto* column = new QVBoxLayout(code);
    column->addLayout(fields);
    column->addWidget(CodeRadioGroup);
    body()->addWidget(ActionRadioGroup);
    body()->addWidget(code);
    detail::addokcancel(this, buttonrow(), OKButton, CancelButton);
    detail::dialoglayout(this, 320, 360);
}

// Call it before exec(). A kind without a row in the table matches nothing and keeps the
// constructor's captions. For processes the buttons become "All processes", "All processes without
// a code" and "Only selected process", where "&" marks the access key.
void TChangeCodeForm::setview(ItemKind kind)
{
    struct Captions {
        ItemKind kind;
        const char* group;
        const char* noun;
        const char* plural;
    };
    static const std::array<Captions, 5> views = {{
        {K::economicflows, "Economic flows", "flow", "flows"},
        {K::environmentalflows, "Environmental flows", "flow", "flows"},
        {K::processes, "Processes", "process", "processes"},
        {K::categories, "Categories", "category", "categories"},
        {K::industries, "Indusries", "industry", "industries"},
    }};
    for (const Captions& view : views) {
        if (view.kind != kind) continue;
        ActionRadioGroup->setTitle(qt(view.group));
        ActionButtons->button(0)->setText(qt(std::string("&All ") + view.plural));
        ActionButtons->button(1)->setText(qt(std::string("All ") + view.plural + " &without a code"));
        ActionButtons->button(2)->setText(qt(std::string("&Only selected ") + view.noun));
    }
}

// Each hook ties one command value to its function; a new command of this group needs its line
// here to be reached.
void installrearrangecommands()
{
    setitemmanagerhook(ImCommand::movetoposition, movetoposition);
    setitemmanagerhook(ImCommand::sort, sortitemsofview);
    setitemmanagerhook(ImCommand::changelock, changelock);
    setitemmanagerhook(ImCommand::changecode, changecode);
    setitemmanagerhook(ImCommand::removecutoff, removecutoff);
    installprocessconversions();
}
