/*
 * Shows the print choices as a dialog and sends the printout to the destination chosen in the
 * output dialog. A change to a control runs readcontrols, which copies the controls into m_choices
 * and calls FormClick; that refreshes the choices against the project and writes the result back
 * to the controls. m_filling and the signal blockers keep this writing from starting another
 * round. FormClick must also run once before the dialog is shown, because the constructor does not
 * fill in the ranges.
 */
#include "shell/printprojectform.h"

#include "model/status.h"
#include "shell/commands.h"
#include "toolkit/formlayout.h"
#include "toolkit/outputform.h"
#include "toolkit/scoped.h"
#include "toolkit/widgets.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

std::string capitalised(const char* word)
{
    std::string text = word;
    // Works by shifting the letter, 'p' to 'P', so it is right only for words that begin with a
    // small letter from a to z, as the section names do.
    if (!text.empty()) text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

}  // namespace

TPrintProjectForm::TPrintProjectForm(QWidget* parent) : TZorForm(parent, "Print project")
{
    auto* sections = new QWidget;
    auto* grid = new QGridLayout(sections);
    for (std::size_t s = 0; s < printsectioncount; ++s) {
        const auto section = static_cast<PrintSection>(s);
        const std::string x = sectionplural(section);
        SectionControls& c = Sections[s];
        c.buttons = new QButtonGroup(this);
        // The buttons' order is that of SectionChoice (none, all, selection): readcontrols and
        // FormClick convert between button id and choice by a plain cast.
        c.group = radiogroup(capitalised(x.c_str()), {"No " + x, "All " + x, "Selection of " + x}, c.buttons);
        c.from = new QSpinBox;
        c.to = new QSpinBox;
        for (QSpinBox* spin : {c.from, c.to}) spin->setRange(1, 1), spin->setValue(1);
        auto* range = new QHBoxLayout;
        range->addWidget(new QLabel("From"));
        range->addWidget(c.from);
        range->addWidget(new QLabel("To"));
        range->addWidget(c.to);
        // The cast is unchecked and relies on radiogroup giving its box a QVBoxLayout.
        auto* layout = static_cast<QVBoxLayout*>(c.group->layout());
        layout->addLayout(range);
        c.newpage = checkbox(std::string("New page for every ") + sectionsingular(section), false);
        layout->addWidget(c.newpage);
        // Four boxes to a row: section 6, Families, lands in row 1, column 2, which leaves column
        // 3 of that row for the project box below.
        grid->addWidget(c.group, static_cast<int>(s / 4), static_cast<int>(s % 4));
        // idClicked is sent for clicks and not for setChecked, so the button that FormClick checks
        // does not come back as a choice.
        connect(c.buttons, &QButtonGroup::idClicked, this, [this] { guarded([this] { readcontrols(); }); });
        for (QSpinBox* spin : {c.from, c.to})
            connect(spin, &QSpinBox::valueChanged, this, [this] { guarded([this] { readcontrols(); }); });
        connect(c.newpage, &QCheckBox::toggled, this, [this] { guarded([this] { readcontrols(); }); });
    }
    NoProjectRadioButton = new QRadioButton("No project information");
    WithProjectRadioButton = new QRadioButton("With project information");
    // Set before the connection below, so readcontrols does not run while the dialog is still
    // being built.
    NoProjectRadioButton->setChecked(true);
    ProjectGroupBox = group("Project", {NoProjectRadioButton, WithProjectRadioButton});
    grid->addWidget(ProjectGroupBox, 1, 3);
    // One of the two buttons is enough: they exclude each other, so this one toggles whenever the
    // choice changes.
    connect(WithProjectRadioButton, &QRadioButton::toggled, this, [this] { guarded([this] { readcontrols(); }); });
    body()->addWidget(sections);

    buttonrow()->addWidget(printbutton());
    buttonrow()->addWidget(closebutton());
    setformlayout(this, formlayout::dialog);
}

void TPrintProjectForm::readcontrols()
{
    if (m_filling) return;
    m_choices.projectinformation = WithProjectRadioButton->isChecked();
    for (std::size_t s = 0; s < printsectioncount; ++s) {
        const SectionControls& c = Sections[s];
        SectionRange& range = m_choices.sections[s];
        // checkedId is -1 when no button is checked; the max turns that into "No".
        const auto choice = static_cast<SectionChoice>(std::max(0, c.buttons->checkedId()));
        // The spin boxes count only if the section was a selection already. On a change to
        // "Selection" they still show the old state, so the range kept in the choices is the
        // start: after "No" that is 1 to 0, which the refresh widens to 1 to n.
        if (choice == SectionChoice::selection && range.choice == SectionChoice::selection) {
            range.from = c.from->value();
            range.to = c.to->value();
        }
        range.choice = choice;
        range.newpage = c.newpage->isChecked();
    }
    // Runs after the loop, so the refresh sees the choices of all sections together.
    FormClick();
}

void TPrintProjectForm::FormClick()
{
    const ScopedValue filling(m_filling, true);   // filling the controls is not a choice
    // May change the choices themselves, for example setting a section that has become empty to
    // "No"; the controls are then filled from the result.
    const std::array<SectionView, printsectioncount> views = refreshprintchoices(m_choices);
    for (std::size_t s = 0; s < printsectioncount; ++s) {
        const SectionControls& c = Sections[s];
        const SectionRange& range = m_choices.sections[s];
        const SectionView& view = views[s];
        const QSignalBlocker quietbuttons(c.buttons);
        c.buttons->button(static_cast<int>(range.choice))->setChecked(true);
        c.group->setEnabled(view.groupenabled);
        for (QSpinBox* spin : {c.from, c.to}) {
            const QSignalBlocker quiet(spin);
            spin->setEnabled(view.spinsenabled);
            // The range has to be set before the value, since a spin box forces its value into the
            // range it has at that moment. setRange can change the value by itself, hence the
            // blocker.
            spin->setRange(view.spinmin, spin == c.from ? view.frommax : view.tomax);
        }
        {
            // A "No" section shows 0 .. 0; its model keeps From 1 To 0.
            const QSignalBlocker quietfrom(c.from), quietto(c.to);
            c.from->setValue(range.choice == SectionChoice::none ? 0 : range.from);
            c.to->setValue(range.to);
        }
        c.newpage->setEnabled(view.newpageenabled);
    }
    // Counted after the refresh, so the title and the Print button go by the corrected ranges.
    const std::int32_t n = printitemcount(m_choices);
    setWindowTitle(qt(printprojectcaption(n)));
    PrintButton->setEnabled(n > 0);
}

void TPrintProjectForm::PrintButtonClick()
{
    if (printitemcount(m_choices) == 0) return;
    // Set only when output was really written, so the dialog stays open if the user gives up in
    // the output dialog.
    bool printed = false;
    printwith([&](TOutputForm& form) {
        // Without lines there is nothing to write to, and `printed` stays false.
        if (!form.lines) return;
        OutputTextSink sink(*form.lines);
        printexport(m_choices, sink);
        printed = true;
    });
    if (printed) accept();
}

void printwithpages(QWidget* owner, const std::function<void(OutputSink& sink, bool allpages)>& write)
{
    TOutputForm output(owner, 0);
    // The file name and append setting start from those in the status and are stored back only
    // after the dialog was accepted, so cancelling leaves them as they were.
    output.filename = status->outputfilename;
    output.append = status->outputappend;
    output.OptionCheckBox->setText("Only this page of the form");
    if (output.exec() != QDialog::Accepted || !output.lines) return;
    status->outputfilename = output.filename;
    status->outputappend = output.append;
    OutputTextSink sink(*output.lines);
    // The box asks for one page and the callback for all pages, hence the negation. The call has
    // to happen here, while `output` and the lines behind the sink still exist.
    write(sink, !output.OptionCheckBox->isChecked());
}

void installprintproject()
{
    setcommandhook(Cmd::printproject, [](const CommandPreset&) {
        TPrintProjectForm form(mainwindow());
        // Gives the new form its ranges, title and button state; until then the spin boxes stand
        // at 1 to 1 whatever the project holds.
        form.FormClick();
        form.exec();
    });
}
