// toolkit/qtuiservices.h: the UI services with real windows: Qt message boxes and file
// dialogs, the program's own prompt, choice, text and table windows, the system clipboard
// and the desktop's handlers for documents and addresses.
#pragma once

#include "toolkit/uiservices.h"

#include <functional>

class QtUiServices : public UiServices {
public:
    void message(MessageKind kind, const std::string& text) override;
    DialogButton ask(const std::string& text, ButtonSet buttons) override;
    std::optional<std::string> input(const InputRequest& request) override;
    int choose(const std::vector<std::string>& options, const std::string& caption,
               int preselected) override;
    void askdoubleentry(DoubleEntryQuestion& question) override;
    std::optional<std::string> openfilename(const FileRequest& request) override;
    std::optional<std::string> savefilename(const FileRequest& request) override;
    std::optional<std::string> choosefolder(const std::string& title,
                                            const std::string& folder) override;
    void showtext(const std::string& caption, const std::vector<std::string>& lines) override;
    void showreport(const std::string& caption, const std::vector<std::string>& lines) override;
    void showtable(const std::string& caption, const GridData& grid) override;
    bool clipboardhastext() override;
    std::string clipboardtext() override;
    void setclipboardtext(const std::string& text) override;
    bool clipboardhasimage() override;
    void showclipboardimage(const std::string& caption) override;
    void openexternal(const std::string& target) override;
    void beep() override;
    void setbusycursor(bool busy) override;
};

// The window of the double-entry question belongs to the import's windows, which install it;
// until then the three actions are offered in a plain choice. Returns the one installed before.
using DoubleEntryWindow = std::function<void(DoubleEntryQuestion& question)>;
DoubleEntryWindow setdoubleentrywindow(DoubleEntryWindow window);

// Installs the Qt services, the progress dialog, and the splash window and about box of the
// application object for the rest of the run; call once the QApplication exists.
void installqtuiservices();
