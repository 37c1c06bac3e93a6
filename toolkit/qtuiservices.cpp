/*
 * Answers the toolkit's UI requests with real Qt windows. The dialogs run modally, so a request
 * returns only after the user closes its window, and a file or folder dialog that is given up
 * comes back as nullopt. Text passes through qt() on its way into Qt and through str() on its way
 * back. installqtuiservices puts the single service object in place and fills the hooks of prog.
 * The double-entry question is the one request whose window can be swapped at run time, through a
 * function kept in this namespace.
 */
#include "toolkit/qtuiservices.h"

#include "toolkit/widgets.h"
#include "toolkit/dialogs.h"
#include "toolkit/formlayout.h"
#include "toolkit/griddata.h"
#include "toolkit/progressform.h"
#include "toolkit/prog.h"
#include "toolkit/stringgrid.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>

#include <utility>


namespace {

// Holds the one installed window, shared by setdoubleentrywindow and askdoubleentry. As a local
// static it is built on first use, so it is ready even when another file's static initialisation
// installs a window, and it starts as an empty function.
DoubleEntryWindow& doubleentrywindow()
{
    static DoubleEntryWindow window;
    return window;
}

QString filedialogfilter(const std::string& filter)
{
    return filter.empty() ? QString("All files (*)") : qt(filter);
}

}  // namespace

void QtUiServices::message(MessageKind kind, const std::string& text)
{
    const QString caption = qt(captionprogramname());
    // A confirmation looks like plain information here because message returns nothing; a question
    // whose answer matters goes through ask.
    switch (kind) {
    case MessageKind::warning: QMessageBox::warning(ownerwindow(), caption, qt(text)); break;
    case MessageKind::error: QMessageBox::critical(ownerwindow(), caption, qt(text)); break;
    case MessageKind::information:
    case MessageKind::confirmation: QMessageBox::information(ownerwindow(), caption, qt(text)); break;
    }
}

DialogButton QtUiServices::ask(const std::string& text, ButtonSet buttons)
{
    QMessageBox box(QMessageBox::Question, qt(captionprogramname()), qt(text), QMessageBox::NoButton,
                    ownerwindow());
    // A ButtonSet is a bit mask of DialogButton values, so a button is offered when the two have a
    // bit in common.
    const auto has = [buttons](DialogButton b) {
        return (static_cast<unsigned>(buttons) & static_cast<unsigned>(b)) != 0;
    };
    if (has(DialogButton::ok)) box.addButton(QMessageBox::Ok);
    if (has(DialogButton::yes)) box.addButton(QMessageBox::Yes);
    if (has(DialogButton::no)) box.addButton(QMessageBox::No);
    if (has(DialogButton::cancel)) box.addButton(QMessageBox::Cancel);
    // Enter takes OK where it is offered, otherwise Yes, so a Yes/No/Cancel box defaults to Yes.
    box.setDefaultButton(has(DialogButton::ok) ? QMessageBox::Ok : QMessageBox::Yes);
    // Closing the box is Cancel where offered, else No.
    box.setEscapeButton(has(DialogButton::cancel) ? QMessageBox::Cancel : QMessageBox::No);
    switch (box.exec()) {
    case QMessageBox::Ok: return DialogButton::ok;
    case QMessageBox::Yes: return DialogButton::yes;
    case QMessageBox::No: return DialogButton::no;
    // Any other result follows the same rule as the escape button, so the caller gets Cancel only
    // if it offered it.
    default: return has(DialogButton::cancel) ? DialogButton::cancel : DialogButton::no;
    }
}

std::optional<std::string> QtUiServices::input(const InputRequest& request) { return runinputform(request); }

int QtUiServices::choose(const std::vector<std::string>& options, const std::string& caption, int preselected)
{
    TChooseForm form(ownerwindow());
    // The variable goes into the form as the preselected option and is returned afterwards; if the
    // form leaves it alone, the caller gets the preselected number back.
    int choice = preselected;
    form.choose(options, caption, choice);
    return choice;
}

DoubleEntryWindow setdoubleentrywindow(DoubleEntryWindow window)
{
    // Handing back the previous window lets a caller restore it later. Installing an empty
    // function brings back the plain choice.
    return std::exchange(doubleentrywindow(), std::move(window));
}

void QtUiServices::askdoubleentry(DoubleEntryQuestion& question)
{
    // An installed window writes its answer straight into the question. The plain choice below can
    // set only the action and leaves the question's other fields as they were.
    if (doubleentrywindow()) {
        doubleentrywindow()(question);
        return;
    }
    // Options count from 1 but actions from 0, hence the shift both ways: action 1 preselects
    // option 2, "Use imported value", and picking option 3 stores action 2.
    const int answer = choose({"Use existing value", "Use imported value", "Use net or total value"},
                              "Double entry: " + question.flow, question.action + 1);
    // A result below 1 is no option of the list, so the action the question came with stands.
    if (answer >= 1) question.action = answer - 1;
}

std::optional<std::string> QtUiServices::openfilename(const FileRequest& request)
{
    const QString name = QFileDialog::getOpenFileName(ownerwindow(), qt(request.title), qt(request.initialpath),
                                                      filedialogfilter(request.filter));
    // Qt reports a cancelled dialog as an empty name, which becomes nullopt so that callers need
    // not know that convention.
    if (name.isEmpty()) return std::nullopt;
    return str(name);
}

std::optional<std::string> QtUiServices::savefilename(const FileRequest& request)
{
    // The dialog is built as an object because the static getSaveFileName takes no default suffix.
    // The suffix is added to a name typed without one: with "txt", "report" comes back as
    // "report.txt".
    QFileDialog dialog(ownerwindow(), qt(request.title), qt(request.initialpath),
                       filedialogfilter(request.filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(qt(request.defaultextension));
    // QFileDialog asks before replacing an existing file unless the caller asks itself.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmoverwrite);
    // An accepted dialog with nothing selected counts as cancelled, which also keeps constFirst
    // below from being called on an empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return str(dialog.selectedFiles().constFirst());
}

std::optional<std::string> QtUiServices::choosefolder(const std::string& title, const std::string& folder)
{
    TFolderDialog dialog;
    dialog.Title = title;
    // Folder works both ways: it holds the starting folder before execute and is read as the
    // chosen one afterwards, but only if execute returned true.
    dialog.Folder = folder;
    if (!dialog.execute()) return std::nullopt;
    return dialog.Folder;
}

namespace {

// Shared by showtext and showreport, which differ only in the wrapped flag. The form lives on the
// stack, which works because exec blocks until the user closes it.
void showmemo(QWidget* owner, const std::string& caption, const std::vector<std::string>& lines, bool wrapped)
{
    TMemoForm form(owner);
    form.setWindowTitle(qt(caption));
    form.setwrapped(wrapped);
    form.addlines(lines);
    form.exec();
}

}  // namespace

void QtUiServices::showtext(const std::string& caption, const std::vector<std::string>& lines)
{
    showmemo(ownerwindow(), caption, lines, false);
}

void QtUiServices::showreport(const std::string& caption, const std::vector<std::string>& lines)
{
    showmemo(ownerwindow(), caption, lines, true);
}

void QtUiServices::showtable(const std::string& caption, const GridData& grid)
{
    TStringGridForm form(ownerwindow());
    form.setWindowTitle(qt(caption));
    form.loadgrid(grid);
    form.exec();
}

// A clipboard that was never filled may have no data at all (no display, a fresh session).
bool QtUiServices::clipboardhastext()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data != nullptr && data->hasText();
}

std::string QtUiServices::clipboardtext() { return str(QGuiApplication::clipboard()->text()); }

void QtUiServices::setclipboardtext(const std::string& text) { QGuiApplication::clipboard()->setText(qt(text)); }

bool QtUiServices::clipboardhasimage()
{
    // mimeData may be null here too, as in clipboardhastext, so the pointer is tested before use.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data != nullptr && data->hasImage();
}

void QtUiServices::showclipboardimage(const std::string& caption)
{
    TPlotForm form(ownerwindow());
    form.setWindowTitle(qt(caption));
    // The picture is fetched when the window is built. Without one on the clipboard, image()
    // yields a null QImage; clipboardhasimage is how a caller finds out beforehand.
    form.Image->setimage(QGuiApplication::clipboard()->image());
    form.exec();
}

void QtUiServices::openexternal(const std::string& target)
{
    // The target was checked by openwithshell: an address, or an absolute path of a file.
    const QString t = qt(target);
    // A path must go through fromLocalFile, because parsing it as a URL would give some characters
    // a meaning: in "/tmp/a#b.txt" the "#b.txt" would become a fragment instead of part of the
    // name. Strict mode makes a malformed address invalid rather than letting Qt repair it.
    QDesktopServices::openUrl(QFileInfo(t).isAbsolute() ? QUrl::fromLocalFile(t) : QUrl(t, QUrl::StrictMode));
}

void QtUiServices::beep() { QApplication::beep(); }

// Qt keeps override cursors on a stack, so every call with true needs one with false. After two
// calls with true and one with false the wait cursor is still showing.
void QtUiServices::setbusycursor(bool busy)
{
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

void installqtuiservices()
{
    // Only the address is handed to setuiservices, so the object is static and outlives this call.
    static QtUiServices services;
    setuiservices(&services);
    installprogressform();
    // The hooks capture nothing and read the TProg they are given when they run, so a bitmap, name
    // or link set after installation is still picked up.
    prog.hooks.showsplash = [](const TProg& p) { showsplashwindow(p.splashbitmap); };
    prog.hooks.closesplash = [] { closesplashwindow(); };
    prog.hooks.showabout = [](const TProg& p) { showaboutbox(p.namever, p.exename, p.link, p.splashbitmap); };
}
