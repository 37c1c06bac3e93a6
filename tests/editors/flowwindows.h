// tests/editors/flowwindows.h: what the window tests of the flow dialogs share: acting on the
// modal window a handler opens, and Print sent to a text file whose lines are read back.
#pragma once

#include "editors/flowdialogs.h"
#include "model/flowmatching.h"
#include "model/flows.h"
#include "model/simplelists.h"
#include "shell/commands.h"
#include "tests/toolkit/tempfolder.h"
#include "toolkit/outputform.h"
#include "toolkit/widgets.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Runs `act` on the modal window once the event loop of the next modal window runs.
inline void whenmodal(std::function<void(QWidget*)> act)
{
    QTimer::singleShot(0, [act = std::move(act)] { act(QApplication::activeModalWidget()); });
}

// Print through the output dialog to a tab-delimited file in `folder`; the file's lines, without
// the blank lines at its end.
inline std::vector<std::string> printedlines(const std::function<void()>& print, const testfiles::TempFolder& folder)
{
    const std::filesystem::path target = folder.path / "print.txt";
    std::filesystem::remove(target);
    whenmodal([target](QWidget* modal) {
        auto* dialog = qobject_cast<TOutputForm*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->DestinationRadioGroupClick(3);
        dialog->FormatComboBox->setCurrentIndex(0);
        dialog->FileNameEdit->setText(qt(target.string()));
        dialog->FileNameEditChange();
        dialog->OKButtonClick();
    });
    print();
    std::vector<std::string> lines;
    std::string text = testfiles::slurp(target);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();   // the blank line that ends an item
    return lines;
}

// Every hook of these windows installed for one test, and taken out again.
struct InstalledFlowDialogs {
    CommandHook cutoff = setcommandhook(Cmd::cutoff, {});
    InstalledFlowDialogs() { installflowdialogs(); }
    ~InstalledFlowDialogs()
    {
        seteditflowdialog({});
        setchangeunitdialog({});
        seteditattributedialog({});
        setadjustnamedialog({});
        setcommandhook(Cmd::cutoff, cutoff);
    }
    InstalledFlowDialogs(const InstalledFlowDialogs&) = delete;
    InstalledFlowDialogs& operator=(const InstalledFlowDialogs&) = delete;
};
