// tests/analysis/installedanalysis.h: the analysis windows installed as the program installs
// them, for one test; the hooks in force before come back afterwards. And what a window's Print
// writes to a file through the output dialog.
#pragma once

#include "analysis/analysiswindows.h"
#include "calc/hooks.h"
#include "model/status.h"
#include "shell/commands.h"
#include "tests/toolkit/tempfolder.h"
#include "toolkit/outputform.h"
#include "toolkit/widgets.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <array>
#include <functional>
#include <string>

class InstalledAnalysis {
public:
    InstalledAnalysis() : m_results(setresultwindowhooks({}))
    {
        setresultwindowhooks(m_results);
        for (std::size_t k = 0; k < commands.size(); ++k) m_commands[k] = setcommandhook(commands[k], {});
        installanalysiswindows();
    }
    ~InstalledAnalysis()
    {
        setresultwindowhooks(m_results);
        for (std::size_t k = 0; k < commands.size(); ++k) setcommandhook(commands[k], m_commands[k]);
    }
    InstalledAnalysis(const InstalledAnalysis&) = delete;
    InstalledAnalysis& operator=(const InstalledAnalysis&) = delete;

private:
    static constexpr std::array commands{Cmd::contribution, Cmd::comparative, Cmd::ecoefficiency};
    ResultWindowHooks m_results;
    std::array<CommandHook, 3> m_commands;
};

// The text that `print` (a window's Print) writes as tab-delimited text to a file.
inline std::string printedtext(const std::function<void()>& print)
{
    testfiles::TempFolder dir;
    const std::string target = (dir.path / "print.txt").string();
    status->outputfilename = target;
    status->outputappend = false;
    QTimer::singleShot(0, [target] {
        auto* dialog = qobject_cast<TOutputForm*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        dialog->DestinationRadioGroupClick(3);
        dialog->FormatComboBox->setCurrentIndex(0);
        dialog->FileNameEdit->setText(qt(target));
        dialog->FileNameEditChange();
        dialog->OKButtonClick();
    });
    print();
    return testfiles::slurp(target);
}
