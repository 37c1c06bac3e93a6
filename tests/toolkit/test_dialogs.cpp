/*
 * Drives the toolkit's windows the way a user would and checks captions, sizes, results and drawn
 * pixels. Some tests prepare a form and inspect it directly. Others start a call that blocks in
 * its own event loop, so the action that ends it is queued beforehand with a zero timer. Messages,
 * opened links and previews go to a scripted UI service in the tests that check them, which read
 * them back as text. Tests that change program-wide state, such as hooks, flags or services, hold
 * a scoped object that ends with the test.
 */
#include "toolkit/dialogs.h"
#include "toolkit/formlayout.h"

#include "toolkit/globals.h"
#include "toolkit/help.h"
#include "toolkit/outputform.h"
#include "toolkit/prog.h"
#include "toolkit/progressform.h"
#include "toolkit/qtuiservices.h"
#include "toolkit/scripteduiservices.h"
#include "toolkit/stringgrid.h"
#include "toolkit/widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include "toolkit/formlayout.h"

#include <QScreen>
#include <QTest>
#include <QTimer>

#include "tempfolder.h"
#include "tests/toolkit/helpfolder.h"
#include "tests/toolkit/helpkey.h"
#include "tests/toolkit/scopedhook.h"
#include "toolkit/progress.h"
#include "toolkit/scoped.h"
#include "tests/toolkit/testpictures.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <regex>

namespace fs = std::filesystem;

namespace {
using testfiles::TempFolder;

// Returns the full path as a string, so a test can write a file and pass it to the loading call in
// one expression.
std::string writefile(const TempFolder& dir, const std::string& name, const std::string& content)
{
    testfiles::spit(dir.path / name, content);
    return (dir.path / name).string();
}

// Pixels clearly darker than the background inside a rectangle: text was drawn there.
int darkpixels(const QImage& image, const QRect& area)
{
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence the <=
    // in both loops: a rectangle of height 200 from 0 covers rows 0 to 199. The area must lie
    // within the image, as pixel() is not valid outside it.
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 100) ++dark;
    return dark;
}

// Must be called before the blocking call, not after it. The timer fires only when an event loop
// runs, which is then the dialog's own loop, so the action finds the dialog as the active modal
// widget. The action is copied into the timer, but what it captures by reference must live until
// the dialog has closed. The action gets null if no modal window is up.
template <class Act>
void whenmodal(Act act)
{
    QTimer::singleShot(0, [act] { act(QApplication::activeModalWidget()); });
}
}  // namespace

TEST(TInputForm, NumberChecksEnableOkOnlyForPassingText)
{
    struct Case {
        InputCheck check;
        const char* text;
        bool ok;
    };
    // Zero tells the three checks apart: positive and notzero refuse it, notpositive takes it.
    // Text that is no number is refused as well.
    const Case cases[] = {
        {InputCheck::positive, "0", false},   {InputCheck::positive, "-1", false},
        {InputCheck::positive, "abc", false}, {InputCheck::positive, "0.5", true},
        {InputCheck::notzero, "0", false},    {InputCheck::notpositive, "0", true},
    };
    // One form serves all the cases, so each prepare() must replace the text, the check and the
    // refusal left by the case before.
    TInputForm form;
    form.prepare({InputKind::number, InputCheck::positive, "Factor", "1"});
    EXPECT_EQ(str(form.windowTitle()), formcaption("Factor"));
    EXPECT_EQ(form.Edit->text(), "1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        form.prepare({InputKind::number, c.check, "Factor", c.text});
        EXPECT_EQ(form.OKButton->isEnabled(), c.ok);
        // The refusal text and the OK button must agree: the label is empty exactly when OK is
        // enabled.
        EXPECT_EQ(form.RefusalLabel->text().isEmpty(), c.ok);
    }
    form.prepare({InputKind::number, InputCheck::positive, "Factor", "abc"});
    EXPECT_EQ(form.RefusalLabel->text(), "'abc' is not a valid num value");
    // -1 is neither Accepted (1) nor Rejected (0), so finding it unchanged after accept() proves
    // that the dialog was not finished.
    form.setResult(-1);
    form.accept();  // as Return would: refused, the window stays
    EXPECT_EQ(form.result(), -1);
    form.Edit->setText("3");  // every change validates
    EXPECT_TRUE(form.OKButton->isEnabled());
    form.OKButton->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.text(), "3");
}

// The caption is all a prompt says: a long one widens the window, which stays on the screen.
TEST(TInputForm, ALongCaptionWidensThePromptWithinTheScreen)
{
    TInputForm form;
    form.prepare({InputKind::number, InputCheck::none, "Factor", "1"});
    // A short caption leaves the window at its base width; the two longer prompts below are judged
    // against the caption's own width and the screen's.
    EXPECT_EQ(form.width(), 288);
    const std::string prompt = "Edit exchange rate: kg hot water, gas per MJ district heat";
    form.prepare({InputKind::number, InputCheck::none, prompt, "1"});
    EXPECT_GT(form.width(), QFontMetrics(form.font()).horizontalAdvance(form.windowTitle()));
    // A thousand characters cannot fit, so here the width is held at the room the screen offers
    // instead of following the caption.
    form.prepare({InputKind::number, InputCheck::none, std::string(1000, 'x'), "1"});
    EXPECT_EQ(form.width(), screenroom(&form).width());
    EXPECT_TRUE(form.screen()->availableGeometry().contains(form.frameGeometry()));
}

// Without a window manager there is no title bar: the question stands inside the prompt too,
// above the edit box and whole, on one line or, wider than the screen, wrapped.
TEST(TInputForm, TheQuestionStandsWholeInsideThePromptAboveItsEditBox)
{
    // The start has 19 characters and each round adds 39, so the loop stops after 15 rounds at 604
    // characters.
    std::string longquestion = "Edit exchange rate:";
    while (longquestion.size() < 600) longquestion += " kg hot water, gas per MJ district heat";
    for (const std::string& question : {std::string("Allocation factor for [P4a]"), longquestion}) {
        SCOPED_TRACE(question.size());
        TInputForm form;
        form.prepare({InputKind::number, InputCheck::none, question, "0.5"});
        form.show();
        // Visibility, geometry and the grabbed picture mean something only once the window is
        // really up and laid out.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        const QLabel* label = form.PromptLabel;
        EXPECT_EQ(str(label->text()), question);
        EXPECT_TRUE(label->isVisible());
        EXPECT_TRUE(form.rect().contains(label->geometry()));
        EXPECT_LE(label->geometry().bottom(), form.Edit->geometry().top());
        // heightForWidth() is the height the wrapped text needs at the label's present width; a
        // smaller label would cut off its last lines.
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        EXPECT_TRUE(form.screen()->availableGeometry().contains(form.frameGeometry()));
        // Correct geometry alone does not show that the text was painted, so the label's part of
        // the grabbed window is searched for dark pixels.
        EXPECT_GT(darkpixels(form.grab().toImage(), label->geometry()), 0);
    }
    TInputForm form;
    form.prepare({InputKind::text, InputCheck::none, "", ""});
    // isHidden() is asked because this form is never shown: isVisible() would be false for every
    // child of it, whatever prepare() did.
    EXPECT_TRUE(form.PromptLabel->isHidden());   // the caption reads "Input": nothing to ask
}

// What is asked belongs to the window in front when no dialog is up; while a task's progress
// window is up, made as the program makes every one, to the window the task runs from, not to
// the progress window, which goes when the task ends.
TEST(ownerwindow, IsTheWindowInFrontAndUnderATasksProgressWindowTheWindowOfTheTask)
{
    TZorForm front(nullptr, "Front");
    front.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&front));
    EXPECT_EQ(ownerwindow(), &front);
    TZorForm owner(nullptr, "Owner");
    // Makes the owner a modal window itself, so that the progress window comes up over another
    // modal one and ownerwindow() has to tell the two apart.
    owner.setWindowModality(Qt::ApplicationModal);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    // Declared before the task and so destroyed after it: the task still ends with the factory it
    // was started with.
    const ScopedHook<ProgressFactory> restore(setprogressfactory, ProgressFactory{});
    installprogressform();
    const ProgressTask task("Working");
    // Without the progress window in front the test would pass for the wrong reason, so this is
    // required before going on.
    ASSERT_NE(qobject_cast<TProgressForm*>(QApplication::activeModalWidget()), nullptr);
    const QWidget* asked = nullptr;
    // Runs inside the event loop of runinputform(). It notes the prompt's parent while the prompt
    // exists, then rejects it, which lets the call return false. If the prompt is not found, asked
    // stays null and the last check fails.
    QTimer::singleShot(0, [&asked] {
        if (inputform == nullptr) return;
        asked = inputform->parentWidget();
        inputform->reject();
    });
    EXPECT_FALSE(runinputform({InputKind::text, InputCheck::none, "Name", ""}));
    EXPECT_EQ(asked, &owner);
}

TEST(TInputForm, PasswordHidesTheOldTextAndNeedsOneCharacter)
{
    TInputForm form;
    form.prepare({InputKind::password, InputCheck::notempty, "Password", "secret"});
    // The old password is not put into the box, so the notempty check starts out refusing and OK
    // is disabled until something is typed.
    EXPECT_EQ(form.Edit->text(), "");
    EXPECT_EQ(form.Edit->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(form.OKButton->isEnabled());
    QTest::keyClick(form.Edit, Qt::Key_X);
    EXPECT_TRUE(form.OKButton->isEnabled());
}

TEST(TInputForm, ForeignButtonOnTextPromptsWhenForeignCharactersAreAllowed)
{
    // The flag is program-wide. The scoped value puts the old setting back at the end of the test,
    // also after the plain assignment of false further down.
    const ScopedValue foreign(allowforeign, true);
    TInputForm form;
    form.prepare({InputKind::text, InputCheck::none, "", ""});
    EXPECT_FALSE(form.ForeignButton->isHidden());
    // An empty prompt falls back to the caption "Input".
    EXPECT_EQ(str(form.windowTitle()), formcaption("Input"));
    form.prepare({InputKind::number, InputCheck::none, "", "0"});
    EXPECT_TRUE(form.ForeignButton->isHidden());
    // The same form is prepared again, which shows that the flag is read at each prepare() and not
    // once when the form is made.
    allowforeign = false;
    form.prepare({InputKind::text, InputCheck::none, "", ""});
    EXPECT_TRUE(form.ForeignButton->isHidden());
}

TEST(TChooseForm, NothingPreselectedKeepsOkDisabled)
{
    TChooseForm form;
    // Options are counted from 1, and 0 stands for none chosen. Clicking Options[1], the second
    // button, therefore gives selected() == 2.
    form.prepare({"&Bar graph", "&Radar plot"}, "Graph type", 0);
    EXPECT_EQ(str(form.windowTitle()), formcaption("Choose"));
    EXPECT_EQ(form.RadioGroup->title(), "Graph type");
    ASSERT_EQ(form.Options.size(), 2u);
    EXPECT_EQ(form.selected(), 0);
    EXPECT_FALSE(form.OKButton->isEnabled());
    form.Options[1]->click();
    EXPECT_TRUE(form.OKButton->isEnabled());
    EXPECT_EQ(form.selected(), 2);
    form.prepare({"a", "b", "c"}, "Three", 3);
    EXPECT_EQ(form.selected(), 3);
    // For three options the lower bound is 138 + 48 = 186 pixels, so the window has to grow with
    // the list.
    EXPECT_GE(form.height(), 138 + 2 * 24);
}

TEST(TChooseForm, ChooseReturnsTheOptionOrCancels)
{
    TChooseForm form;
    int choice = 0;
    whenmodal([&form](QWidget*) {
        form.Options[1]->click();
        form.OKButton->click();
    });
    // The return value tells how the dialog ended, 1 for OK and 2 for Cancel, while the option
    // comes back through the last argument. Cancelling sets that argument to 0 and does not keep
    // the 2 it came in with.
    EXPECT_EQ(form.choose({"&Bar graph", "&Radar plot"}, "Graph type", choice), 1);
    EXPECT_EQ(choice, 2);
    whenmodal([&form](QWidget*) { form.CancelButton->click(); });
    EXPECT_EQ(form.choose({"a", "b"}, "c", choice), 2);
    EXPECT_EQ(choice, 0);
}

TEST(TForeignCharForm, CellOfRowFourteenColumnNineIsCode233)
{
    TForeignCharForm form;
    form.show();
    EXPECT_EQ(str(form.windowTitle()), formcaption("F\u00f4\u00ae\u20ac\u00efg\u00f1 character"));
    EXPECT_FALSE(form.OKButton->isEnabled());
    // visualRect() is in the coordinates of the viewport, so the click has to be sent to the
    // viewport and not to the grid itself. The cell's code is row * 16 + column: 14 * 16 + 9 =
    // 233.
    const QRect cell = form.Grid->visualRect(form.Grid->model()->index(14, 9));
    QTest::mouseClick(form.Grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_TRUE(form.OKButton->isEnabled());
    EXPECT_EQ(form.chosen(), char32_t{233});
    // Row 8, column 0 is code 128, which the Windows code page gives to the euro sign. chosen()
    // returns the Unicode character, 0x20AC, and not the code 128.
    form.Grid->setCurrentIndex(form.Grid->model()->index(8, 0));  // the euro sign of the code page
    EXPECT_EQ(form.chosen(), char32_t{0x20AC});
    form.Grid->setCurrentIndex(form.Grid->model()->index(0, 5));  // a control code: empty cell
    EXPECT_EQ(form.chosen(), U' ');
}

// The decorated form is made for a button: an ampersand in front marks the shortcut letter and
// dots follow.
TEST(foreigncharcaption, SampleAndDecoratedSample)
{
    EXPECT_EQ(foreigncharcaption(false), "F\u00f4\u00ae\u20ac\u00efg\u00f1");
    EXPECT_EQ(foreigncharcaption(true), "&F\u00f4\u00ae\u20ac\u00efg\u00f1 ...");
}

TEST(TFindForm, ShowsTheKeptFlagsAndStoresTheNewOnes)
{
    TFindForm form;
    form.text = "ab";
    // casesensitive is left out, so the form has to show the insensitive button as checked.
    form.flags = findflag::upwards | findflag::wholegrid;
    form.FormShow();
    EXPECT_TRUE(form.UpwardsButton->isChecked());
    EXPECT_TRUE(form.FullButton->isChecked());
    EXPECT_TRUE(form.InsensitiveButton->isChecked());
    EXPECT_EQ(form.TextEdit->text(), "ab");
    // An empty search text disables OK; the setText() below enables it again, without which the
    // click would do nothing.
    form.TextEdit->clear();
    EXPECT_FALSE(form.OKButton->isEnabled());
    form.TextEdit->setText("xy");
    form.DownwardsButton->setChecked(true);
    form.SensitiveButton->setChecked(true);
    form.OKButton->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.text, "xy");
    // The flags are built anew from the buttons: upwards is gone, casesensitive has come in and
    // wholegrid is kept, as its button was not touched.
    EXPECT_EQ(form.flags, findflag::wholegrid | findflag::casesensitive);
}

TEST(findwithdialog, TellsWhenTheTextIsNotFound)
{
    ScriptedUiServices user;
    const ScopedUiServices scope(user);
    StringGrid grid;
    // Two columns by three rows, and Cells is indexed by column first: the text stands in column
    // 1, row 2, which is the row the search must move to.
    GridData data(2, 3);
    data.Cells[1][2] = "needle";
    grid.setData(data);
    std::string text = "needle";
    int flags = findflag::wholegrid;
    whenmodal([](QWidget* modal) { qobject_cast<TFindForm*>(modal)->OKButton->click(); });
    EXPECT_TRUE(findwithdialog(&grid, text, flags));
    EXPECT_EQ(grid.griddata().Row, 2);
    whenmodal([](QWidget* modal) {
        auto* form = qobject_cast<TFindForm*>(modal);
        form->TextEdit->setText("hay");
        form->OKButton->click();
    });
    EXPECT_FALSE(findwithdialog(&grid, text, flags));
    // The text typed is handed back even when the search fails, so the caller can offer it again
    // next time.
    EXPECT_EQ(text, "hay");
    EXPECT_EQ(user.texts(ScriptedUiServices::Shown::information),
              std::vector<std::string>{"Search string 'hay' not found"});
}

TEST(TZorForm, ChildrenHaveTheirCaptionsAndCloseIsTheDefault)
{
    TPlotForm plot;
    TStringGridForm table;
    TMemoForm memo;
    EXPECT_EQ(str(plot.windowTitle()), formcaption("Plot"));
    EXPECT_EQ(str(table.windowTitle()), formcaption("Table"));
    EXPECT_EQ(str(memo.windowTitle()), formcaption("Memo"));
    EXPECT_TRUE(memo.CloseButton->isDefault());
    EXPECT_EQ(memo.PrintButton->text(), "Print ...");
    // Rejected is 0, which could also be the value of an untouched dialog; starting from -1 shows
    // that the click set it.
    memo.setResult(-1);
    memo.CloseButton->click();
    EXPECT_EQ(memo.result(), QDialog::Rejected);
}

TEST(TZorForm, PrintSendsWhatTheWindowShowsThroughTheOutputDialog)
{
    ScriptedUiServices user;
    const ScopedUiServices scope(user);
    TMemoForm memo;
    memo.addlines({"one", "two"});
    // -1 is no style the checks expect, so a dialog that never appeared cannot pass for a text or
    // picture one.
    int style = -1;
    whenmodal([&style](QWidget* modal) {
        auto* form = qobject_cast<TOutputForm*>(modal);
        // Inside the lambda a failed ASSERT leaves only the lambda, not the test.
        ASSERT_NE(form, nullptr);
        style = form->style;
        form->DestinationRadioGroupClick(4);  // the preview window
        form->FormatComboBox->setCurrentIndex(0);
        form->OKButtonClick();
    });
    memo.PrintButton->click();
    EXPECT_EQ(style, 0);  // text
    // Must hold before back() is used below, which is undefined on an empty list.
    ASSERT_EQ(user.texts(ScriptedUiServices::Shown::text).size(), 1u);
    EXPECT_EQ(user.shown.back().lines, (std::vector<std::string>{"one", "two"}));
    TPlotForm plot;
    whenmodal([&style](QWidget* modal) {
        auto* form = qobject_cast<TOutputForm*>(modal);
        ASSERT_NE(form, nullptr);
        style = form->style;
        // Only the style is of interest here, so the dialog is cancelled and nothing is printed.
        form->CancelButtonClick();
    });
    plot.PrintButton->click();
    EXPECT_EQ(style, 1);  // picture
}

TEST(TMemoForm, LoadsFilesLineByLineAndWraps)
{
    TempFolder dir;
    TMemoForm memo;
    EXPECT_TRUE(memo.lines().empty());
    // The line break after the last line ends that line and does not start a fourth, empty one.
    EXPECT_TRUE(memo.loadfile(writefile(dir, "three.txt", "one\r\ntwo\r\nthree\r\n")));
    EXPECT_EQ(memo.lines(), (std::vector<std::string>{"one", "two", "three"}));
    TMemoForm empty;
    EXPECT_TRUE(empty.loadfile(writefile(dir, "empty.txt", "")));
    // A loaded empty file counts as one empty line, unlike a new memo, which has none. The
    // addline("") that follows adds a second, so the list below starts with two.
    EXPECT_EQ(empty.lines(), std::vector<std::string>{""});
    empty.addline("");
    empty.addlines({"a", "b"});
    EXPECT_EQ(empty.lines(), (std::vector<std::string>{"", "", "a", "b"}));
    EXPECT_FALSE(memo.loadfile((dir.path / "missing.txt").string()));
    EXPECT_TRUE(memo.Memo->isReadOnly());
    // Text opens unwrapped, so that tables and previews keep their columns.
    EXPECT_EQ(memo.Memo->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_FALSE(memo.WrapCheckBox->isChecked());
    // The method and the check box must stay in step: calling wrapclick() also sets the box, and
    // clicking the box below undoes the wrapping once, not twice.
    memo.wrapclick();
    EXPECT_EQ(memo.Memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_TRUE(memo.WrapCheckBox->isChecked());
    EXPECT_EQ(memo.Memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    memo.WrapCheckBox->click();
    EXPECT_EQ(memo.Memo->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_FALSE(memo.WrapCheckBox->isChecked());
    // A report ("Changes in data") is set wrapped before it shows; setting it twice keeps it so.
    memo.setwrapped(true);
    memo.setwrapped(true);
    EXPECT_EQ(memo.Memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_TRUE(memo.WrapCheckBox->isChecked());
    memo.setwrapped(false);
    EXPECT_EQ(memo.Memo->lineWrapMode(), QPlainTextEdit::NoWrap);
}

// Regression: the character picker is owned by the main window whichever window's button opened
// it, and without a page of its own F1 there opened the contents.
TEST(TForeignCharForm, F1OpensThePageOfTheCharacterPicker)
{
    const testfiles::HelpFolder help;
    ScriptedUiServices user;
    const ScopedUiServices scope(user);
    installhelpkey();   // as the program's first window installs it
    std::string opened;
    // Runs inside the picker's event loop. F1 is pressed only when the picker has become the
    // active window; otherwise opened stays empty and the last check fails. reject() comes after
    // that in either case, so that pickforeignchar() returns.
    QTimer::singleShot(0, [&opened, &user] {
        auto* picker = qobject_cast<TForeignCharForm*>(QApplication::activeModalWidget());
        if (picker == nullptr) return;
        if (QTest::qWaitFor([picker] { return QApplication::activeWindow() == picker; }))
            opened = testfiles::pressF1(user);
        picker->reject();
    });
    // A cancelled picker gives character 0, which is distinct from the space an empty cell yields.
    EXPECT_EQ(pickforeignchar(), char32_t{0});
    EXPECT_EQ(opened, help.page("foreignchar"));
}

TEST(TFolderDialog, OpensAtThePresetFolderAndCancelKeepsIt)
{
    TempFolder dir;
    fs::create_directories(dir.path / "data");
    TFolderDialog folder;
    folder.Folder = (dir.path / "data").string();
    folder.Title = "Folder of the data sets";
    // Made without a parent, so the test owns the dialog and has to delete it.
    const std::unique_ptr<QFileDialog> dialog(folder.makedialog(nullptr));
    EXPECT_EQ(dialog->windowTitle(), "Folder of the data sets");
    // The dialog opens in the folder above with the preset one selected. Accepting it at once
    // therefore returns the preset folder itself.
    EXPECT_EQ(str(dialog->directory().absolutePath()), dir.path.string());
    EXPECT_EQ(str(dialog->selectedFiles().value(0)), folder.Folder);
    whenmodal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    EXPECT_FALSE(folder.execute());
    EXPECT_EQ(folder.Folder, (dir.path / "data").string());
    whenmodal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->accept(); });
    EXPECT_TRUE(folder.execute());
    EXPECT_EQ(folder.Folder, (dir.path / "data").string());
}

TEST(TAboutForm, LinkOpensThroughTheShellCheck)
{
    ScriptedUiServices user;
    const ScopedUiServices scope(user);
    TAboutForm about;
    about.fill(splashpicture(""), "KAVLA 5.1", "/opt/kavla/KAVLA", "https://example.org/kavla");
    EXPECT_EQ(str(about.windowTitle()), formcaption("About"));
    EXPECT_EQ(about.NameLabel->toolTip(), "/opt/kavla/KAVLA");
    EXPECT_TRUE(about.LinkLabel->font().underline());
    QTest::mouseClick(about.LinkLabel, Qt::LeftButton);
    // This link must not reach the opener: the list checked below still holds only the web address
    // from the mouse click.
    about.link = "javascript:alert(1)";
    about.linkclick();
    EXPECT_EQ(user.texts(ScriptedUiServices::Shown::opened), std::vector<std::string>{"https://example.org/kavla"});
}

// Help > About as the program shows it, through the application object it starts with: the
// program's name and the version the project's top CMakeLists.txt gives it.
TEST(TAboutForm, ShowsTheVersionOfTheBuild)
{
    // The match refers into the searched string, so the file's text is kept in a named variable
    // and the version is copied out of it.
    std::smatch found;
    const std::string cmake = testfiles::slurp(fs::path(KAVLA_TEST_DATA_DIR) / ".." / ".." / "CMakeLists.txt");
    ASSERT_TRUE(std::regex_search(cmake, found, std::regex(R"(project\(KAVLA VERSION ([0-9.]+))")));
    const std::string version = found[1];
    // Each value is set to itself, which changes nothing now but puts it back at the end, after
    // the splash and About calls have worked on the program object.
    const ScopedValue hooks(prog.hooks, prog.hooks);
    const ScopedValue namever(prog.namever, prog.namever), shownversion(prog.version, prog.version),
        link(prog.link, prog.link);
    // setuiservices() returns the services in use before. The destructor puts them back even when
    // an ASSERT ends the test early.
    struct Restore {
        UiServices* old;
        ~Restore() { setuiservices(old); }
    } const restore{setuiservices(nullptr)};
    installqtuiservices();
    prog.showsplash("https://example.org/kavla");
    prog.closesplash();
    QString shown;
    whenmodal([&shown](QWidget* modal) {
        auto* about = qobject_cast<TAboutForm*>(modal);
        ASSERT_NE(about, nullptr);
        shown = about->NameLabel->text();
        about->reject();
    });
    prog.showabout();
    EXPECT_EQ(str(shown), prog.programname + " " + version);
    EXPECT_NE(version, "0");
}

TEST(splashpicture, BitmapWhenThereElseTheProgramName)
{
    TempFolder dir;
    // No such file exists in the new folder, so the picture has to be drawn from the program's
    // name.
    const QImage drawn = splashpicture((dir.path / "KAVLA.bmp").string());
    ASSERT_EQ(drawn.size(), QSize(500, 400));
    // Rows 0 to 199 stay free of dark pixels, which shows that the name starts no higher than row
    // 200.
    EXPECT_EQ(darkpixels(drawn, QRect(0, 0, 500, 200)), 0);
    EXPECT_GT(darkpixels(drawn, QRect(200, 200, 200, 30)), 10);  // the name, from (200, 200)
    QImage red(500, 400, QImage::Format_RGB32);
    red.fill(Qt::red);
    const std::string bitmap = (dir.path / "splash.bmp").string();
    ASSERT_TRUE(red.save(qt(bitmap), "BMP"));
    EXPECT_EQ(splashpicture(bitmap).pixelColor(10, 10), QColor(Qt::red));
}

TEST(TSplashForm, ClosesOnlyAfterHalfASecond)
{
    showsplashwindow("");
    ASSERT_NE(splashform, nullptr);
    EXPECT_TRUE(splashform->isVisible());
    EXPECT_EQ(splashform->size(), QSize(500, 400));
    // Closing clears splashform, so the stopwatch is copied first; the copy keeps the same
    // starting time and can still be read afterwards.
    const QElapsedTimer since = splashform->stopwatch;
    closesplashwindow();
    EXPECT_EQ(splashform, nullptr);
    // closesplashwindow() returns only when the window has been up for over 500 ms, even though it
    // is called at once.
    EXPECT_GT(since.elapsed(), 500);
}

TEST(Screenshot, DialogTextIsDrawnWithInstalledFonts)
{
    // With no fonts installed the pixel counts below would fail without saying why; this check
    // names the cause.
    EXPECT_FALSE(QFontDatabase::families().isEmpty());
    TChooseForm form;
    form.prepare({"&Bar graph", "&Radar plot"}, "Graph type", 1);
    form.show();
    const QImage shot = form.grab().toImage();
    const QString file = testpicture("screenshot_choose.png");
    ASSERT_TRUE(shot.save(file, "PNG"));
    // Each option's label must carry drawn glyphs, not an empty box.
    for (QRadioButton* option : form.Options) {
        // The picture is of the whole form, so the option's corner is converted from its own
        // coordinates to the form's.
        const QRect area(option->mapTo(&form, QPoint(0, 0)), option->size());
        EXPECT_GT(darkpixels(shot, area), 30) << str(option->text());
    }
    const QRect okarea(form.OKButton->mapTo(&form, QPoint(0, 0)), form.OKButton->size());
    // Four pixels are taken off each side so that the button's dark border is not counted as text.
    EXPECT_GT(darkpixels(shot, okarea.adjusted(4, 4, -4, -4)), 5);
}

namespace {

// A report that sets the project's name of a flow beside the name it was imported under, as the
// tab-delimited import shows its matching problems, with a column of numbers after them.
GridData namesidebyside(const std::vector<std::array<std::string, 4>>& rows)
{
    // Four columns and one row for each entry. Cells takes the column first while the entries are
    // listed by row, so the copy swaps the indices.
    GridData grid(4, static_cast<int>(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < 4; ++c) grid.Cells[c][static_cast<int>(r)] = rows[r][static_cast<std::size_t>(c)];
    return grid;
}

// The right edge of a column of the view, in the viewport.
int rightedge(const StringGrid& grid, int column)
{
    // The position is relative to the viewport and moves with scrolling, so a right edge beyond
    // the viewport's width means that the column is partly out of view.
    const QHeaderView* header = grid.horizontalHeader();
    return header->sectionViewportPosition(column) + header->sectionSize(column);
}

}  // namespace

// Regression: the table window gave the spare width to the column of the longer names alone and
// held the other at its heading's width, so that the project's names read "natural...".
TEST(TStringGridForm, NamesSideBySideShowWholeAndTheWindowStaysOnTheScreen)
{
    // The first entry holds the headings and the first column the labels; the width checks below
    // skip both.
    const std::vector<std::array<std::string, 4>> rows = {
        {"Label", "Name", "Imported", "Amount"},
        {"[G1]", "natural gas, high pressure, at consumer", "natural gas, at long distance pipeline", "5"},
        {"[E1]", "carbon dioxide, fossil[air]", "carbon dioxide, fossil, emission to air, unspecified", "-1.25E-3"},
        {"[E12]", "methane[air]", "methane", "0.5"},
    };
    TStringGridForm form;
    form.loadgrid(namesidebyside(rows));
    form.show();
    // Lets the pending show and layout events run, as the column widths are not final before that.
    QCoreApplication::processEvents();
    const StringGrid& grid = *form.Grid;
    const QFontMetrics cells(grid.font());
    for (std::size_t r = 1; r < rows.size(); ++r)
        for (int c = 1; c < 4; ++c) {
            SCOPED_TRACE(rows[r][static_cast<std::size_t>(c)]);
            // The view does not count the label column among its own, so column c of the data is
            // column c - 1 of the view. The text must be strictly narrower than its column.
            EXPECT_LT(cells.horizontalAdvance(qt(rows[r][static_cast<std::size_t>(c)])), grid.columnWidth(c - 1));
        }
    EXPECT_LE(rightedge(grid, 2), grid.viewport()->width());
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(form.geometry()));

    // Names longer than the screen is wide: the window takes the screen's width, the names share
    // it alike, each at least as wide as its heading, and the numbers stay whole and in view.
    const std::string longname(110, 'n');
    TStringGridForm wide;
    // The names have 110 and 120 characters. Sharing by length would make the second column wider,
    // so equal widths show that both are cut alike.
    wide.loadgrid(namesidebyside({rows[0], {"[G1]", longname, longname + "nnnnnnnnnn", "-1.25E-3"}}));
    wide.show();
    QCoreApplication::processEvents();
    const StringGrid& narrow = *wide.Grid;
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(wide.geometry()));
    // One pixel of difference is allowed, as an odd width cannot be halved evenly.
    EXPECT_NEAR(narrow.columnWidth(0), narrow.columnWidth(1), 1);
    EXPECT_GT(narrow.columnWidth(0), QFontMetrics(narrow.horizontalHeader()->font()).horizontalAdvance("Imported"));
    EXPECT_LT(cells.horizontalAdvance("-1.25E-3"), narrow.columnWidth(2));
    EXPECT_LE(rightedge(narrow, 2), narrow.viewport()->width());
}
