// shell/projectforms.h: the three small project dialogs, "Open project" (TOpenProjectForm), "Save
// project" (TSaveProjectForm) and "Close project" (TCloseProjectForm), the project dialogs of
// the sequences as these windows show them, and the one call that joins the project windows
// to the program.
#pragma once

#include "shell/projectcommands.h"
#include "toolkit/zorform.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QPushButton;

// A dialog with OK and Cancel and one radio group "Action".
class TProjectActionForm : public TZorForm {
    Q_OBJECT
public:
    QGroupBox* ActionRadioGroup;
    QButtonGroup* ActionButtons;
    QPushButton* OKButton;
    QPushButton* CancelButton;

    // The chosen item, -1 none.
    int action() const;
    void setaction(int item);

protected:
    TProjectActionForm(QWidget* parent, const std::string& caption, const std::string& group,
                       const std::vector<std::string>& items);
    // The dialog's size and layout, once its content stands.
    void finish();
};

class TOpenProjectForm : public TProjectActionForm {
    Q_OBJECT
public:
    explicit TOpenProjectForm(QWidget* parent = nullptr);
    QCheckBox* SaveCheckBox;
};

class TSaveProjectForm : public TProjectActionForm {
    Q_OBJECT
public:
    // `specialonly`: no project file to save in place; "Save &special ..." is the only choice.
    TSaveProjectForm(QWidget* parent, bool specialonly);
};

class TCloseProjectForm : public TProjectActionForm {
    Q_OBJECT
public:
    // Changed: "Project has been changed", "&Save changes" chosen; else "Project is unchanged"
    // and only "&Don't save".
    TCloseProjectForm(QWidget* parent, bool modified);
};

// The project dialogs as windows, owned by `parent`.
class WindowProjectDialogs : public ProjectDialogs {
public:
    explicit WindowProjectDialogs(QWidget* parent) : m_parent(parent) {}
    std::optional<OpenProjectChoice> openproject(const OpenProjectChoice& preset, bool saveboxenabled,
                                                 bool actionchoice) override;
    std::optional<int> saveproject(bool specialonly) override;
    std::optional<SaveSpecialChoice> savespecial() override;
    std::optional<bool> closeproject(bool modified) override;

private:
    // The window the dialogs belong to: the parent, or, while the parent is not shown (the
    // Manage project window the main window's commands make and never show), the first shown
    // window above it, so that the keyboard returns to a window the user sees.
    QWidget* owner() const;

    QWidget* m_parent;
};

// The main window's project commands (Manage project, New, Open, Open last, Save), its close
// query, the two goal-and-scope windows and the inventory window's "Options ...".
void installprojectwindows();
