// shell/printprojectform.h: the dialog "Print project" (TPrintProjectForm): the project
// information and seven sections of items, each with No, All or a Selection From .. To and a new
// page for every item; "Print ..." writes the plan through the output dialog.
#pragma once

#include "shell/printproject.h"
#include "toolkit/zorform.h"

#include <array>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QRadioButton;
class QSpinBox;

class TPrintProjectForm : public TZorForm {
    Q_OBJECT
public:
    explicit TPrintProjectForm(QWidget* parent = nullptr);

    struct SectionControls {
        QGroupBox* group = nullptr;
        QButtonGroup* buttons = nullptr;   // 0 "No ...", 1 "All ...", 2 "Selection of ..."
        QSpinBox* from = nullptr;
        QSpinBox* to = nullptr;
        QCheckBox* newpage = nullptr;
    };
    std::array<SectionControls, printsectioncount> Sections{};
    QGroupBox* ProjectGroupBox;
    QRadioButton* NoProjectRadioButton;
    QRadioButton* WithProjectRadioButton;

    // The choices as the dialog holds them (a "No" section From 1 To 0).
    const PrintChoices& choices() const { return m_choices; }

    void FormClick() override;
    void PrintButtonClick() override;

private:
    // The controls into the choices, then the refresh.
    void readcontrols();
    PrintChoices m_choices;
    bool m_filling = false;
};

// The Print button of a window with pages: the output dialog in text style with its box "Only
// this page of the form", preset from the project's change status and kept there after OK; then
// `write` with the dialog's lines and whether every page goes. Cancel writes nothing.
void printwithpages(QWidget* owner, const std::function<void(OutputSink& sink, bool allpages)>& write);

// The main window's "Print project" command.
void installprintproject();
