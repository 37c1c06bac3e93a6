// The program KAVLA (the client edition GREBE when its file bears that name): the application
// object first, then the program's own start-up, the main window and the event loop. The main
// window and every other window are gone before the project and its data are freed.
#include "app/startup.h"
#include "app/windows.h"
#include "shell/kavlaform.h"
#include "toolkit/qtuiservices.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// KAVLA_STARTUP_CHECK=<picture.png>: start as usual, save a picture of the main window as it
// is first shown, and end. Any message the start-up would show ends the program with exit code
// 2 and the message on standard error, so that a check without a user never waits.
class StartupCheck : public QtUiServices {
public:
    void message(MessageKind, const std::string& text) override { fail(text); }
    DialogButton ask(const std::string& text, ButtonSet) override { fail(text); }

private:
    [[noreturn]] static void fail(const std::string& text)
    {
        std::fprintf(stderr, "start-up showed a message: %s\n", text.c_str());
        std::_Exit(2);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    installqtuiservices();
    const char* check = std::getenv("KAVLA_STARTUP_CHECK");
    StartupCheck checking;
    if (check != nullptr) setuiservices(&checking);

    startprogram(std::vector<std::string>(argv, argv + argc));
    // Every window without a picture of its own shows the program's (the edition is known now).
    QApplication::setWindowIcon(programicon());
    installwindows();
    int result = 0;
    {
        TKAVLAForm form;
        form.show();
        if (check != nullptr) {
            const std::string picture = check;
            QTimer::singleShot(0, &form, [&form, picture] {
                form.FormClick();
                form.screenshot().save(QString::fromStdString(picture));
                QApplication::exit(form.isVisible() ? 0 : 1);
            });
        }
        result = QApplication::exec();
    }
    stopprogram();
    return result;
}
