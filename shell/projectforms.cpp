/*
 * Asks what to do with a project through small modal forms and connects them, with the other
 * project windows, to the program's commands. A shared base lays out one group of radio buttons
 * above OK and Cancel; each derived form sets its preset, enables or locks the choice and then
 * fixes its size. WindowProjectDialogs turns a form's outcome into the optional that the
 * ProjectCommands sequences act on, empty when the form was not accepted. The installed handlers
 * create their forms anew on each call and drop them on return.
 */
#include "shell/projectforms.h"

#include "calc/hooks.h"
#include "model/status.h"
#include "shell/commands.h"
#include "shell/detail/okcancel.h"
#include "shell/functionalunitform.h"
#include "shell/kavlaform.h"
#include "shell/manageprojectform.h"
#include "shell/savespecialform.h"
#include "shell/selectalternativesform.h"
#include "toolkit/formlayout.h"
#include "toolkit/widgets.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

// Checks no item and fixes no size: a derived constructor must call setaction, add its own widgets
// and then call finish.
TProjectActionForm::TProjectActionForm(QWidget* parent, const std::string& caption, const std::string& groupcaption,
                                       const std::vector<std::string>& items)
    : TZorForm(parent, caption)
{
    ActionButtons = new QButtonGroup(this);
    ActionRadioGroup = radiogroup(groupcaption, items, ActionButtons);
    body()->addWidget(ActionRadioGroup);
    detail::addokcancel(this, buttonrow(), OKButton, CancelButton);
}

// Must come last in a derived constructor, since the size hint counts only widgets already added.
// The width is at least 280: a hint of 200 by 150 gives 280 by 150, while one 350 wide stays.
void TProjectActionForm::finish()
{
    // As small as its content: the frame's default size is meant for larger windows.
    setMinimumSize(0, 0);
    resize(sizeHint().expandedTo(QSize(280, 0)));
    setformlayout(this, formlayout::dialog);
}

// Gives -1 while no item is checked, which the presets of the derived forms prevent.
int TProjectActionForm::action() const { return ActionButtons->checkedId(); }

void TProjectActionForm::setaction(int item)
{
    // An item without a button leaves the present choice unchanged.
    if (QAbstractButton* b = ActionButtons->button(item)) b->setChecked(true);
}

TOpenProjectForm::TOpenProjectForm(QWidget* parent)
    : TProjectActionForm(parent, "Open project", "Action",
                         {"Start &new project", "&Open existing project", "&Append existing project"})
{
    setaction(1);
    SaveCheckBox = checkbox("&Save current project before action", false);
    body()->addWidget(SaveCheckBox);
    finish();
}

TSaveProjectForm::TSaveProjectForm(QWidget* parent, bool specialonly)
    : TProjectActionForm(parent, "Save project", "Action", {"Save &project", "Save &special ..."})
{
    setaction(specialonly ? 1 : 0);
    // The locked group keeps item 1 checked, so OK still answers 1 and ProjectCommands::save goes
    // on to Save special.
    ActionRadioGroup->setEnabled(!specialonly);
    OKButton->setFocus();
    finish();
}

TCloseProjectForm::TCloseProjectForm(QWidget* parent, bool modified)
    : TProjectActionForm(parent, "Close project", modified ? "Project has been changed" : "Project is unchanged",
                         {"&Save changes", "&Don't save"})
{
    setaction(modified ? 0 : 1);
    // For an unchanged project only "Don't save" can be confirmed; Cancel still keeps the program
    // running.
    ActionRadioGroup->setEnabled(modified);
    OKButton->setFocus();
    finish();
}

// Passes over hidden windows, so a dialog started from a form that is never shown belongs to the
// nearest visible ancestor. With none visible it falls back to the parent itself, which may be
// null.
QWidget* WindowProjectDialogs::owner() const
{
    for (QWidget* w = m_parent; w != nullptr; w = w->parentWidget())
        if (w->isVisible()) return w;
    return m_parent;
}


std::optional<OpenProjectChoice> WindowProjectDialogs::openproject(const OpenProjectChoice& preset,
                                                                   bool saveboxenabled, bool actionchoice)
{
    TOpenProjectForm form(owner());
    form.setaction(preset.action);
    // openlast locks the actions on item 1 and leaves only the save box to decide.
    form.ActionRadioGroup->setEnabled(actionchoice);
    form.SaveCheckBox->setChecked(preset.savefirst);
    form.SaveCheckBox->setEnabled(saveboxenabled);
    if (form.exec() != QDialog::Accepted) return std::nullopt;
    return OpenProjectChoice{form.action(), form.SaveCheckBox->isChecked()};
}

std::optional<int> WindowProjectDialogs::saveproject(bool specialonly)
{
    TSaveProjectForm form(owner(), specialonly);
    if (form.exec() != QDialog::Accepted) return std::nullopt;
    return form.action();
}

std::optional<SaveSpecialChoice> WindowProjectDialogs::savespecial()
{
    TSaveSelectionForm form(owner());
    if (form.exec() != QDialog::Accepted) return std::nullopt;
    return form.choice();
}

std::optional<bool> WindowProjectDialogs::closeproject(bool modified)
{
    TCloseProjectForm form(owner(), modified);
    if (form.exec() != QDialog::Accepted) return std::nullopt;
    // False means close without saving, unlike the empty answer above, which makes
    // ProjectCommands::close refuse.
    return form.action() == 0;
}

namespace {

// A Manage project window that is never shown runs one of its sequences.
template <class Handler>
CommandHook unshownmanageproject(Handler handler)
{
    // The handler is captured by value because the hook outlives this call.
    return [handler](const CommandPreset&) {
        TManageProjectForm form(KAVLAForm);
        (form.*handler)();
    };
}

}  // namespace

void installprojectwindows()
{
    setcommandhook(Cmd::manageproject, [](const CommandPreset&) {
        TManageProjectForm form(KAVLAForm);
        form.exec();
    });
    setcommandhook(Cmd::newproject, unshownmanageproject(&TManageProjectForm::NewProjectButtonClick));
    setcommandhook(Cmd::openproject, unshownmanageproject(&TManageProjectForm::OpenProjectButtonClick));
    setcommandhook(Cmd::saveproject, unshownmanageproject(&TManageProjectForm::SaveProjectButtonClick));
    setcommandhook(Cmd::openlastproject, [](const CommandPreset&) {
        // ProjectCommands keeps a reference to the dialogs, so they need a named object that
        // outlives it.
        WindowProjectDialogs dialogs(KAVLAForm);
        ProjectCommands(dialogs).openlast();
    });
    setcommandhook(Cmd::selectalternatives, [](const CommandPreset&) {
        TSelectAlternativesForm form(KAVLAForm);
        form.FormClick();
        form.exec();
    });
    setcommandhook(Cmd::functionalunit, [](const CommandPreset&) {
        TFunctionalUnitForm form(KAVLAForm);
        form.exec();
    });
    setcloseprojectdialog([] {
        WindowProjectDialogs dialogs(KAVLAForm);
        return ProjectCommands(dialogs).close();
    });
    // The other windows' hand-offs stay as they are.
    ResultWindowHooks hooks = setresultwindowhooks({});
    hooks.manageprojectadvanced = [] {
        TManageProjectForm form(KAVLAForm);
        form.showadvancedonly();
        form.exec();
    };
    // Until this call the empty set passed above is installed; without it the other hand-offs
    // would be lost.
    setresultwindowhooks(std::move(hooks));
}
