/*
 * Checks the dialog, clipboard and file-opening functions without a screen. Apart from the
 * headless test and the one of inputpasses, each test creates a ScriptedUiServices and puts it in
 * place with a ScopedUiServices, declared after it so that the scope ends first. Answers are
 * queued before the call that needs them; the call takes them in order, and what it would have
 * shown is recorded in shown for the checks. The prompts return 1 for OK and 2 for cancel, and the
 * functions change their reference arguments to report the result.
 */
#include "toolkit/uiservices.h"

#include "numerics/errors.h"
#include "numerics/nummatrix.h"
#include "toolkit/griddata.h"
#include "toolkit/scripteduiservices.h"

#include "tempfolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using Shown = ScriptedUiServices::Shown;

namespace {
using testfiles::TempFolder;

fs::path writefile(const TempFolder& dir, const std::string& name, const std::string& content)
{
    testfiles::spit(dir.path / name, content);
    return (dir.path / name);
}
}  // namespace

// No services are put in place here, so the default ones answer.
TEST(ui, HeadlessDefaultCancelsEveryQuestion)
{
    std::string text = "kept";
    float value = 4;
    int choice = 1;
    EXPECT_FALSE(askconfirmation("Delete everything?"));
    EXPECT_EQ(inputtext(text, "Name"), 2);
    EXPECT_EQ(inputnum(value, "Value"), 2);
    EXPECT_EQ(choosebetweentwo(choice, "a", "b", "Pick"), 2);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(value, 4);
    // Cancelling does not keep the old choice as it keeps the text and the number: the 1 becomes
    // 0, which stands for no option.
    EXPECT_EQ(choice, 0);
}

TEST(ScriptedUiServices, AnswersInOrderAndRecordsWhatWasShown)
{
    ScriptedUiServices user;
    const ScopedUiServices scope(user);
    user.answerbutton(DialogButton::ok);
    user.answertext("new name");
    user.answercancel();
    std::string name = "old";
    // A warning needs no answer, so it is recorded but takes nothing from the queue; the OK goes
    // to the question that follows.
    showwarning("Careful");
    EXPECT_TRUE(askconfirmation("Go on?"));
    EXPECT_EQ(inputtext(name, "Name"), 1);
    EXPECT_EQ(name, "new name");
    EXPECT_FALSE(askconfirmation("Really?"));
    EXPECT_EQ(user.pending(), 0u);
    EXPECT_EQ(user.texts(Shown::question), (std::vector<std::string>{"Go on?", "Really?"}));
    EXPECT_EQ(user.texts(Shown::warning), std::vector<std::string>{"Careful"});
    // The warning is entry 0 and the first question entry 1, so the prompt is entry 2. The
    // assertion stops the test before its lines are read from the wrong entry.
    ASSERT_EQ(user.shown[2].kind, Shown::prompt);
    EXPECT_EQ(user.shown[2].lines, std::vector<std::string>{"old"});  // the text offered for editing
}

TEST(ScriptedUiServices, ScriptFaultsRaise)
{
    ScriptedUiServices user;
    const ScopedUiServices scope(user);
    // Nothing is queued yet, so an unplanned question raises instead of getting a default answer.
    EXPECT_THROW(askconfirmation("Unexpected?"), ScriptError);
    user.answerbutton(DialogButton::yes);  // an OK/Cancel box has no Yes
    EXPECT_THROW(askconfirmation("Go on?"), ScriptError);
    float value = 1;
    user.answertext("0");  // the positive check keeps OK disabled for this
    EXPECT_THROW(inputnumwithcheck(value, "Factor", InputCheck::positive), ScriptError);
    // The refused answer has not reached the caller's variable.
    EXPECT_EQ(value, 1);
}

TEST(inputtextwithcheck, RefusesChecksThatDoNotFitThePrompt)
{
    ScriptedUiServices user;
    const ScopedUiServices scope(user);
    std::string text;
    float value = 0;
    try {
        // A sign check makes sense only for numbers, and notempty only for texts; each is passed
        // to the other kind of prompt here.
        inputtextwithcheck(text, "Name", InputCheck::notnegative);
        FAIL() << "check 3 accepted for a text";
    } catch (const EInvalidArgument& e) {
        EXPECT_STREQ(e.what(), "Invalid argument");
    }
    EXPECT_THROW(inputnumwithcheck(value, "Value", InputCheck::notempty), EInvalidArgument);
    EXPECT_TRUE(user.shown.empty());  // refused before anything was shown
}

TEST(inputpasses, ChecksOfNumberAndTextPrompts)
{
    struct Case {
        InputKind kind;
        InputCheck check;
        const char* text;
        bool passes;
    };
    // A number must parse before its check counts, so even with no check an empty text or one
    // beyond the single range fails. Zero separates the strict checks from the others: it fails
    // positive, negative and notzero but passes notnegative.
    const Case cases[] = {
        {InputKind::number, InputCheck::positive, "0", false},
        {InputKind::number, InputCheck::positive, "-1", false},
        {InputKind::number, InputCheck::positive, "abc", false},
        {InputKind::number, InputCheck::positive, "0.5", true},
        {InputKind::number, InputCheck::negative, "0", false},
        {InputKind::number, InputCheck::notnegative, "0", true},
        {InputKind::number, InputCheck::notpositive, "0.1", false},
        {InputKind::number, InputCheck::notzero, "0", false},
        {InputKind::number, InputCheck::notzero, "-2e3", true},
        {InputKind::number, InputCheck::none, "1e40", false},  // beyond the single range
        {InputKind::number, InputCheck::none, "", false},
        {InputKind::text, InputCheck::notempty, "", false},
        {InputKind::text, InputCheck::none, "", true},
        {InputKind::password, InputCheck::notempty, "x", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(inputpasses(c.kind, c.check, c.text), c.passes);
    }
    // The refusal text names the input, in the same words as the error a text file raises for a
    // bad number.
    EXPECT_EQ(inputrefusal(InputKind::number, InputCheck::none, "abc"), "'abc' is not a valid num value");
}

TEST(inputnum, OffersTheValueAndReadsTheAnswer)
{
    ScriptedUiServices user;
    const ScopedUiServices scope(user);
    float value = 2.5f;
    user.answertext("0.75");
    EXPECT_EQ(inputnumwithcheck(value, "Factor", InputCheck::positive), 1);
    // 0.75 has an exact binary form, so comparing without a tolerance is sound.
    EXPECT_EQ(value, 0.75f);
    // The old value is offered in its short form, not with the fixed digits of a text file.
    EXPECT_EQ(user.shown.back().lines, std::vector<std::string>{"2.5"});
}

TEST(inputpassword, NeverOffersTheOldText)
{
    ScriptedUiServices user;
    const ScopedUiServices scope(user);
    std::string password = "secret";
    user.answercancel();
    EXPECT_EQ(inputpassword(password, "Password"), 2);
    // The variable is emptied even though the prompt was cancelled, so a caller cannot count on
    // its old content afterwards.
    EXPECT_EQ(password, "");
    EXPECT_EQ(user.shown.back().lines, std::vector<std::string>{""});
}

TEST(choosefromlist, ReturnsTheOptionFromOneOrZeroOnCancel)
{
    ScriptedUiServices user;
    const ScopedUiServices scope(user);
    int choice = 0;
    user.answerchoice(2);
    EXPECT_EQ(choosebetweentwo(choice, "&Bar graph", "&Radar plot", "Graph type"), 1);
    // Options count from 1, so 2 is the second one, "&Radar plot". The function's own result, 1,
    // only says that the box was confirmed.
    EXPECT_EQ(choice, 2);
    EXPECT_EQ(user.shown.back().text, "Graph type");
    EXPECT_EQ(user.shown.back().lines, (std::vector<std::string>{"&Bar graph", "&Radar plot"}));
    user.answercancel();
    EXPECT_EQ(choosebetweentwo(choice, "a", "b", "c"), 2);
    // Cancel overwrites the 2 from the previous choice, so a stale option cannot be mistaken for a
    // new one.
    EXPECT_EQ(choice, 0);
}

TEST(clipboard, CountsRowsAndColumnsAsTheTablesReadThem)
{
    ScriptedUiServices user;
    const ScopedUiServices scope(user);
    struct Case {
        const char* text;
        int rows, cols;
        const char* firstline;
    };
    // Columns are counted on the first line alone, and empty fields between tabs count: "x",
    // nothing and "y" make 3. The rows and columns need not agree: with an empty first line there
    // are 0 rows but 1 column.
    const Case cases[] = {
        {"", 0, 0, ""},
        {"1\t2\t\r\n3\t4\r\n", 2, 2, "1\t2\t"},  // a trailing tab adds no field
        {"a\r\nb\r\n\r\nc", 2, 1, "a"},         // rows stop at the first empty line
        {"\r\nb", 0, 1, ""},                    // an empty first line counts one field
        {"x\t\ty\nz", 2, 3, "x\t\ty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        copytexttoclipboard(c.text);
        EXPECT_EQ(clipboardrowcount(), c.rows);
        EXPECT_EQ(clipboardcolumncount(), c.cols);
        // Only the first line is pasted, without its line end but with a trailing tab if it has
        // one.
        EXPECT_EQ(pasteclipboardtext(), c.firstline);
    }
}

TEST(showclipboard, ShowsTextPictureOrTellsThereIsNothing)
{
    ScriptedUiServices user;
    const ScopedUiServices scope(user);
    showclipboard();
    EXPECT_EQ(user.texts(Shown::information), std::vector<std::string>{"No text or picture on clipboard"});
    user.clipboardimage = true;
    showclipboard();
    EXPECT_EQ(user.texts(Shown::image), std::vector<std::string>{"Clipboard"});
    // The picture is still set, so this also shows that text goes before a picture.
    user.clipboard = "a\r\nb";
    showclipboard();
    user.clipboard = "one line";
    showclipboard();
    // The caption gives the number of rows only when there is more than one.
    EXPECT_EQ(user.texts(Shown::text), (std::vector<std::string>{"Clipboard (2 rows)", "Clipboard"}));
}

TEST(openwithshell, OpensOnlyAddressesAndPlainFiles)
{
    TempFolder dir;
    const fs::path document = writefile(dir, "report.txt", "x");
    const fs::path program = writefile(dir, "run.sh", "#!/bin/sh\n");
    // Adds the execute bit to the permissions the file has; this is what sets the script apart
    // from the plain document.
    fs::permissions(program, fs::perms::owner_exec, fs::perm_options::add);
    // Gets no execute bit, so it must be refused on other grounds than the script.
    const fs::path launcher = writefile(dir, "evil.desktop", "[Desktop Entry]\n");
    struct Case {
        std::string target;
        bool opens;
    };
    // The scheme is matched without regard to case. A line break spoils an address that would
    // otherwise open, and a local file is accepted as a path but not as a file address.
    const Case cases[] = {
        {"https://example.org/manual.pdf", true},
        {"HTTP://example.org", true},
        {"mailto:someone@example.org", true},
        {document.string(), true},
        {dir.path.string(), true},  // a folder opens in the file manager
        {program.string(), false},
        {launcher.string(), false},
        {(dir.path / "missing.txt").string(), false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"smb://host/share", false},
        {"https://example.org/\nrm -rf", false},
        {"", false},
    };
    ScriptedUiServices user;
    const ScopedUiServices scope(user);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(openwithshell(c.target), c.opens);
    }
    const std::vector<std::string> opened = user.texts(Shown::opened);
    // Five cases open, in table order, so index 3 below is the document. Its path is recorded in
    // canonical form, which can differ from the one passed in if the temporary folder is reached
    // through a link.
    ASSERT_EQ(opened.size(), 5u);
    EXPECT_EQ(opened[3], fs::canonical(document).string());
    // Back to zero after refused targets as well as opened ones.
    EXPECT_EQ(user.busydepth, 0);
}

TEST(showtextfile, ShowsLinesUnderTheProgramCaptionAndSwallowsFailures)
{
    TempFolder dir;
    ScriptedUiServices user;
    const ScopedUiServices scope(user);
    showtextfile(writefile(dir, "three.txt", "a\r\nb\r\nc\r\n").string(), "Notes");
    showtextfile(writefile(dir, "empty.txt", "").string(), "Empty");
    showtextfile((dir.path / "missing.txt").string(), "Missing");
    // Three calls but two entries: the missing file neither raises nor shows anything.
    ASSERT_EQ(user.shown.size(), 2u);
    EXPECT_EQ(user.shown[0].text, formcaption("Notes"));
    // The line end after "c" closes that line and does not start a fourth, whereas an empty file
    // still shows one empty line.
    EXPECT_EQ(user.shown[0].lines, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(user.shown[1].lines, std::vector<std::string>{""});
}

TEST(copymatrixtoclipboard, RowsOfTabJoinedFullDigits)
{
    ScriptedUiServices user;
    const ScopedUiServices scope(user);
    Tnummatrix m(3, 3);
    m.setelement(2, 2, 0.5L);
    m.setelement(2, 3, 1.0L / 3);  // stored as a single: its 18 digits, not those of 1/3
    m.setelement(3, 3, -2);
    copymatrixtoclipboard(m, 2, 2, 2, 2);
    // The block holds rows 2 to 3 and columns 2 to 3. Element (3, 2) was never set and is copied
    // as 0, and no line end follows the last row.
    EXPECT_EQ(user.clipboard, "0.5\t0.333333343267440796\r\n0\t-2");
    EXPECT_THROW(copymatrixtoclipboard(m, 3, 2, 1, 1), ERangeError);
}

TEST(pastematrixfromclipboard, ReadsTheTableOrLeavesTheMatrixAsItWas)
{
    ScriptedUiServices user;
    const ScopedUiServices scope(user);
    Tnummatrix m = Tnummatrix::createempty();
    // The first line fixes two columns, its trailing tab adding none, so the 99 in the second line
    // is left out.
    user.clipboard = "1\t2\t\r\n3\t4\t99\r\n\r\n5\t6";  // the empty line ends the table
    pastematrixfromclipboard(m);
    ASSERT_EQ(m.usedrows, 2u);
    ASSERT_EQ(m.usedcolumns, 2u);
    EXPECT_EQ(m.getelement(1, 2), 2);
    EXPECT_EQ(m.getelement(2, 1), 3);
    // The second row lacks a field. It is read as an empty text, which is no number, so the whole
    // paste fails.
    user.clipboard = "7\t8\r\n9";
    try {
        pastematrixfromclipboard(m);
        FAIL() << "a missing field was accepted";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'' is not a valid num value");
    }
    // Still 1, not 7: the good first row of the failed table was not kept either.
    EXPECT_EQ(m.getelement(1, 1), 1);  // a failed paste changes nothing
    // Unlike the matrix from createempty, which grew to two rows, this one has room for one row
    // and refuses a table of two.
    Tnummatrix fixed(1, 5);
    user.clipboard = "1\r\n2";
    EXPECT_THROW(pastematrixfromclipboard(fixed), ERangeError);
    EXPECT_EQ(fixed.usedrows, 0u);
}

TEST(showstrmatrix, NumbersRowsAndColumnsAroundTheCells)
{
    ScriptedUiServices user;
    const ScopedUiServices scope(user);
    Tstrmatrix m(2, 3);
    m.setstorageform(2);
    m.setelement(1, 3, "a");
    m.setelement(2, 1, "b");
    showstrmatrix(m, "");
    ASSERT_EQ(user.shown.size(), 1u);
    EXPECT_EQ(user.shown[0].text, formcaption("Matrix"));
    // The first line holds the column numbers behind an empty corner, and each later line starts
    // with its row number. Unset cells stay as empty fields, so "a" in column 3 follows three
    // tabs.
    EXPECT_EQ(user.shown[0].lines, (std::vector<std::string>{"\t1\t2\t3", "1\t\t\ta", "2\tb\t\t"}));
    GridData grid;
    strmatrixtogrid(Tstrmatrix(), grid);
    // An empty matrix still gives a grid of one row, but without the fixed row and column for the
    // numbers.
    EXPECT_EQ(grid.RowCount(), 1);
    EXPECT_EQ(grid.FixedRows, 0);
    EXPECT_EQ(grid.FixedCols, 0);
}
