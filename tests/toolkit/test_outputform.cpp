/*
 * Drives the output dialog from code and checks what reaches each destination: printer, clipboard,
 * file, preview window and spreadsheet. A test builds the dialog, shows it, chooses a destination
 * and format, presses OK and then calls the writing methods. Text is collected and delivered when
 * the dialog is destroyed, which is why the tests put it in an inner block before they look at the
 * result; pictures can be checked right after writeimage. ScriptedUiServices stands in for the
 * user: it supplies answers queued beforehand and records messages, clipboard text and opened
 * files.
 */
#include "toolkit/outputform.h"

#include "numerics/errors.h"
#include "tests/toolkit/tempfolder.h"
#include "toolkit/atomicfile.h"
#include "toolkit/excelfile.h"
#include "toolkit/griddata.h"
#include "toolkit/prog.h"
#include "toolkit/scripteduiservices.h"
#include "toolkit/widgets.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;
using testfiles::slurp;
using Lines = std::vector<std::string>;

namespace {
GridData lettergrid()
{
    // GridData takes columns before rows, both in its size and in Cells, while the array below is
    // indexed row first: Cells(1, 0) is "b".
    GridData grid(3, 2);
    const char* cells[2][3] = {{"a", "b", "c"}, {"d", "e", "f"}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) grid.Cells(c, r) = cells[r][c];
    return grid;
}

std::string pdftext(const fs::path& pdf)
{
    // The layout option keeps the words of a printed row on one line, so a whole row of a table
    // can be searched for. The path stands in single quotes and must contain none itself.
    const std::string command = "pdftotext -layout '" + pdf.string() + "' -";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    // An empty text makes the searches in the calling test fail, so a pipe that cannot be opened
    // does not pass unnoticed.
    if (!pipe) return {};
    std::string text;
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
    ::pclose(pipe);
    return text;
}

// A red square on white, 20 x 10 pixels: the left half red.
QImage redonwhite()
{
    QImage image(20, 10, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the white has to be laid down before the red half is
    // drawn.
    image.fill(Qt::white);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) image.setPixel(x, y, qRgb(255, 0, 0));
    return image;
}

// Runs each test with a new temporary folder as the current one, because the dialog's default file
// name is made from the current folder. Tests may therefore count the folder's entries to find
// leftovers.
class OutputFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The window captions and sheet names expected in the tests begin with this name.
        setcaptionprogramname("KAVLA");
        prog.programname = "KAVLA";
        // Must be read before the change of folder below, or TearDown would return to the
        // temporary one.
        m_oldcwd = fs::current_path();
        fs::current_path(dir.path);
    }
    // Runs before the members are destroyed, so the process has left the folder when its
    // TempFolder goes.
    void TearDown() override { fs::current_path(m_oldcwd); }

    // The dialog as the user leaves it with OK after choosing a destination and a format.
    static void choose(TOutputForm& form, int destination, int format = 0)
    {
        // A test that presets filename or append does so before this call, as a caller of the
        // dialog would.
        form.FormShow();
        // The destinations are 1 printer, 2 clipboard, 3 file, 4 preview and 5 spreadsheet. For
        // text, format 0 is plain, 2 TeX and 3 HTML; for pictures 0 is BMP and 1 JPEG.
        form.DestinationRadioGroupClick(destination);
        form.FormatComboBox->setCurrentIndex(format);
    }

    testfiles::TempFolder dir;
    ScriptedUiServices user;
    // Declared after user, to which it refers, so that it is destroyed first.
    ScopedUiServices scope{user};

private:
    fs::path m_oldcwd;
};
}  // namespace

TEST_F(OutputFormTest, ControlsFollowDestinationFormatAndFileName)
{
    // The second argument is the style: 0 for text, 1 for pictures. The global outputform points
    // to the dialog while it lives.
    TOutputForm form(nullptr, 0);
    EXPECT_EQ(outputform, &form);
    EXPECT_EQ(form.windowTitle(), "KAVLA - Output");
    // There is no destination yet, so OK has nothing to act on.
    EXPECT_FALSE(form.OKButton->isEnabled());
    form.FormShow();
    EXPECT_EQ(form.filename, (dir.path / "output.txt").string());

    form.DestinationRadioGroupClick(3);
    EXPECT_TRUE(form.OKButton->isEnabled());
    EXPECT_TRUE(form.BrowseButton->isEnabled());
    EXPECT_TRUE(form.FormatComboBox->isEnabled());
    // A new format changes the extension of the name, output.txt to output.tex, in the edit box
    // and in filename alike.
    form.FormatComboBox->setCurrentIndex(2);
    EXPECT_EQ(str(form.FileNameEdit->text()), (dir.path / "output.tex").string());
    EXPECT_EQ(form.filename, (dir.path / "output.tex").string());
    // no such file: nothing to append to, whatever the caller preset
    form.append = true;
    form.FileNameEdit->setText(qt((dir.path / "old.tex").string()));
    EXPECT_FALSE(form.AppendCheckBox->isEnabled());
    write_file_atomically((dir.path / "old.tex").string(), "x");
    // Creating the file changes no text in the edit box, so the handler is called by hand to look
    // at the disk again.
    form.FileNameEditChange();
    EXPECT_TRUE(form.AppendCheckBox->isEnabled());
    // The caller's wish to append outlived the time in which the box was disabled.
    EXPECT_TRUE(form.AppendCheckBox->isChecked());
    form.DestinationRadioGroupClick(1);  // the printer appends to nothing
    EXPECT_FALSE(form.AppendCheckBox->isEnabled());
    EXPECT_FALSE(form.AppendCheckBox->isChecked());
    EXPECT_FALSE(form.FormatComboBox->isEnabled());
    EXPECT_TRUE(form.SetupButton->isEnabled());

    TOutputForm picture(nullptr, 1);
    picture.FormShow();
    picture.DestinationRadioGroupClick(3);
    EXPECT_EQ(picture.filename, (dir.path / "output.bmp").string());
    picture.FormatComboBox->setCurrentIndex(1);
    EXPECT_EQ(picture.filename, (dir.path / "output.jpg").string());
    write_file_atomically(picture.filename, "x");
    picture.FileNameEditChange();
    EXPECT_FALSE(picture.AppendCheckBox->isEnabled());  // pictures replace the file
}

TEST_F(OutputFormTest, FileDestinationAppendsTheCollectedTextWhenFreed)
{
    const fs::path target = dir.path / "table.html";
    write_file_atomically(target.string(), "<p>old</p>\n");
    {
        TOutputForm form(nullptr, 0);
        // The name and the append flag are set before the dialog is shown, and it keeps both.
        form.filename = target.string();
        form.append = true;
        choose(form, 3, 3);
        EXPECT_TRUE(form.AppendCheckBox->isChecked());
        form.OKButtonClick();
        EXPECT_EQ(form.result(), QDialog::Accepted);
        // The busy state begins with OK and lasts until the dialog is destroyed, where the depth
        // is back at 0.
        EXPECT_EQ(user.busydepth, 1);
        form.writeline("Results <all>");
        form.writegrid(lettergrid());
        form.enditem();
        EXPECT_EQ(slurp(target), "<p>old</p>\n");  // nothing before the dialog is freed
    }
    // The old text stays in front. Angle brackets in a written line are escaped, while the table's
    // own tags are not.
    EXPECT_EQ(slurp(target), "<p>old</p>\nResults &lt;all&gt;<br>\n<table>\n"
                             "  <tr><td> a </td><td> b </td><td> c </td></tr>\n"
                             "  <tr><td> d </td><td> e </td><td> f </td></tr>\n</table>\n<br>\n");
    EXPECT_EQ(user.busydepth, 0);
    EXPECT_EQ(outputform, nullptr);
}

TEST_F(OutputFormTest, NothingIsDeliveredWhenTheCallersWritingFails)
{
    const fs::path target = dir.path / "output.txt";
    write_file_atomically(target.string(), "kept\n");
    try {
        TOutputForm form(nullptr, 0);
        choose(form, 3);
        form.OKButtonClick();
        form.writeline("half a table");
        // Leaves the block with the dialog still alive, so its destructor runs during the
        // unwinding and has to drop the collected text instead of delivering it.
        throw std::runtime_error("Could not solve inventory");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(slurp(target), "kept\n");
    // The one entry is the old file, so no temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
    EXPECT_TRUE(user.shown.empty());
    EXPECT_EQ(user.busydepth, 0);
}

TEST_F(OutputFormTest, AFailedDeliveryIsReportedAndLeavesNoFile)
{
    const fs::path target = dir.path / "output.txt";
    {
        TOutputForm form(nullptr, 0);
        choose(form, 3);
        form.OKButtonClick();
        form.writeline("x");
        // Made after OK, so that opening the output has already succeeded and only the last step
        // can fail.
        fs::create_directory(target);  // the rename over it must fail
    }
    // The failure arises in the destructor and arrives as a message to the user, not as an
    // exception.
    ASSERT_EQ(user.texts(ScriptedUiServices::Shown::error).size(), 1u);
    EXPECT_TRUE(fs::is_directory(target));

    // an OK that cannot open its file leaves the dialog open and says why
    TOutputForm form(nullptr, 0);
    // The folder "missing" does not exist, so the failure comes at OK and not at delivery.
    form.filename = (dir.path / "missing" / "output.txt").string();
    choose(form, 3);
    form.OKButtonClick();
    EXPECT_NE(form.result(), QDialog::Accepted);
    // The count includes the message from the first half of the test.
    EXPECT_EQ(user.texts(ScriptedUiServices::Shown::error).size(), 2u);
}

TEST_F(OutputFormTest, ClipboardAndPreviewGetTheLines)
{
    {
        TOutputForm form(nullptr, 0);
        choose(form, 2, 1);
        form.TransposeCheckBox->setChecked(true);
        form.OKButtonClick();
        form.writegrid(lettergrid());
    }
    // Transposed, the two rows of three become three rows of two: "a" and "d", the first column,
    // form the first row.
    EXPECT_EQ(user.clipboard, "X = [ 'a' 'd';\n  'b' 'e';\n  'c' 'f'];\n");
    {
        TOutputForm form(nullptr, 0);
        choose(form, 4, 0);
        form.OKButtonClick();
        form.writememo({"one", "two"});
    }
    // One entry only: the clipboard output before it showed no message.
    ASSERT_EQ(user.shown.size(), 1u);
    EXPECT_EQ(user.shown[0].text, "KAVLA - Preview window");
    EXPECT_EQ(user.shown[0].lines, (Lines{"one", "two"}));
    // Both ways out, the Cancel button and reject, which Qt calls for the Escape key, set the
    // destination to 0. A caller may go on writing after that; the lines go nowhere.
    for (const bool escape : {false, true}) {
        TOutputForm form(nullptr, 0);
        choose(form, 2);
        escape ? form.reject() : form.CancelButtonClick();
        EXPECT_EQ(form.destination, 0);
        form.writeline("after Cancel");
    }
    EXPECT_EQ(user.shown.size(), 1u);
    EXPECT_EQ(user.clipboard, "X = [ 'a' 'd';\n  'b' 'e';\n  'c' 'f'];\n");
}

TEST_F(OutputFormTest, PrinterPrintsTheFormatChosenLastAsPdf)
{
    const fs::path pdf = dir.path / "printed.pdf";
    {
        TOutputForm form(nullptr, 0);
        // The printer disables the choice of format, so the TeX chosen while the file was the
        // destination has to carry over.
        choose(form, 3, 2);       // file, then TeX, then the printer
        form.DestinationRadioGroupClick(1);
        // Queued before OK, because OK asks for the name of the PDF and takes the waiting answer.
        user.answertext(pdf.string());
        form.OKButtonClick();
        EXPECT_EQ(form.format, outputformat::tex);
        form.writeline("Inventory");
        form.writegrid(lettergrid());
    }
    // Nothing pending means the dialog really asked.
    EXPECT_EQ(user.pending(), 0u);
    const std::string text = pdftext(pdf);
    EXPECT_NE(text.find("\\begin{array}{ccc}"), std::string::npos) << text;
    EXPECT_NE(text.find("a & b & c \\\\"), std::string::npos) << text;
    EXPECT_NE(text.find("Inventory"), std::string::npos) << text;
    // Only the PDF is there: choosing the file destination on the way created no output.tex.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);

    // choosing no PDF file keeps the dialog open
    TOutputForm form(nullptr, 0);
    choose(form, 1);
    user.answercancel();
    form.OKButtonClick();
    EXPECT_NE(form.result(), QDialog::Accepted);
}

TEST_F(OutputFormTest, SpreadsheetOutputsAddNamedSheetsToOneWorkbook)
{
    // The next sheet takes the number after this count, so the name expected below is KAVLA3.
    prog.sheetcount = 2;
    {
        TOutputForm form(nullptr, 0);
        choose(form, 5);
        form.OKButtonClick();
        // Tabs separate the cells: the formula text goes to column 1 and "2" to column 2.
        form.writeline("=SUM(A1)\t2");
        // An empty line still uses up a row, which puts the next line in row 3.
        form.writeline("");
        form.writeline("-name\t@x\t");
    }
    EXPECT_EQ(prog.sheetcount, 3);
    const auto opened = user.texts(ScriptedUiServices::Shown::opened);
    ASSERT_EQ(opened.size(), 1u);
    TExcelFile book(opened[0]);
    EXPECT_EQ(book.sheetnames().back(), "KAVLA3");
    book.selectsheet("KAVLA3");
    EXPECT_EQ(book.cell(1, 1), "=SUM(A1)");  // text: the automation's leading apostrophe
    EXPECT_EQ(book.cell(1, 2), "2");
    // The row's text has a tab before each filled cell; the empty field after the last tab leaves
    // no trace.
    EXPECT_EQ(book.rowtext(3), "\t-name\t@x");

    {
        TOutputForm form(nullptr, 1);
        choose(form, 5);
        form.OKButtonClick();
        form.writeimage(redonwhite());
    }
    const auto second = user.texts(ScriptedUiServices::Shown::opened);
    ASSERT_EQ(second.size(), 2u);
    const TExcelFile both(second[1]);
    const auto names = both.sheetnames();
    // The picture's sheet comes after the text's sheet in the same workbook, so the second dialog
    // added to the first one's output.
    EXPECT_EQ(Lines(names.end() - 2, names.end()), (Lines{"KAVLA3", "KAVLA4"}));
}

TEST_F(OutputFormTest, PicturesGoToFilesClipboardAndPrinter)
{
    const QImage picture = redonwhite();
    {
        TOutputForm form(nullptr, 1);
        choose(form, 3, 0);
        // For pictures the same check box that transposes a grid means black and white.
        form.TransposeCheckBox->setChecked(true);  // black-white
        form.OKButtonClick();
        form.writeimage(picture);
        // Read while the dialog is still alive: a picture is in its file as soon as writeimage
        // returns.
        const QImage saved(qt(form.filename), "BMP");
        ASSERT_FALSE(saved.isNull());
        EXPECT_EQ(saved.size(), QSize(20, 10));
        // The mask removes the alpha byte, so only the colour is compared. The red half has turned
        // black, and the white half stays white.
        EXPECT_EQ(saved.pixel(2, 2) & 0xFFFFFF, 0x000000u);
        EXPECT_EQ(saved.pixel(15, 2) & 0xFFFFFF, 0xFFFFFFu);
        EXPECT_EQ(picture.pixel(2, 2) & 0xFFFFFF, 0xFF0000u);  // the caller's picture keeps its colours
    }
    {
        TOutputForm form(nullptr, 1);
        choose(form, 3, 1);
        form.TransposeCheckBox->setChecked(true);  // never for JPEG
        form.OKButtonClick();
        form.writeimage(picture);
        const QImage saved(qt(form.filename), "JPEG");
        ASSERT_FALSE(saved.isNull());
        // JPEG does not keep exact colours, so the test asks only for clearly red, at a pixel well
        // inside the red half.
        EXPECT_GT(qRed(saved.pixel(2, 2)), 200);
        EXPECT_LT(qGreen(saved.pixel(2, 2)), 60);
    }
    {
        TOutputForm form(nullptr, 1);
        choose(form, 2, 1);
        form.OKButtonClick();
        form.writeimage(picture);
        // The picture is looked for on Qt's own clipboard, not in the text recorded by the
        // scripted services.
        const QMimeData* data = QApplication::clipboard()->mimeData();
        ASSERT_NE(data, nullptr);
        EXPECT_TRUE(data->data("image/jpeg").startsWith("\xFF\xD8"));
    }
    {
        const fs::path pdf = dir.path / "picture.pdf";
        TOutputForm form(nullptr, 1);
        choose(form, 1);
        user.answertext(pdf.string());
        form.OKButtonClick();
        form.writeimage(picture);
        EXPECT_EQ(slurp(pdf).substr(0, 5), "%PDF-");
    }
    {
        TOutputForm form(nullptr, 1);
        choose(form, 4, 0);
        form.OKButtonClick();
        QString caption;
        // Has to be queued before writeimage, which does not return until its modal window closes.
        // The timer fires in that window's event loop, notes the title and closes it; without such
        // a window the caption stays empty and the check below fails.
        QTimer::singleShot(0, [&] {
            QWidget* window = QApplication::activeModalWidget();
            if (!window) return;
            caption = window->windowTitle();
            window->close();
        });
        form.writeimage(picture);
        EXPECT_EQ(caption, "KAVLA - Preview window");
    }
}

TEST_F(OutputFormTest, WritingCallsOfTheWrongStyleAreRefused)
{
    // Neither dialog has been shown or accepted: the style alone decides which calls are refused.
    // Text refuses images, and pictures refuse lines and grids.
    TOutputForm text(nullptr, 0);
    TOutputForm picture(nullptr, 1);
    try {
        text.writeimage(redonwhite());
        FAIL() << "no exception";
    } catch (const EInvalidArgument& e) {
        EXPECT_EQ(std::string(e.what()), "Invalid output style");
    }
    EXPECT_THROW(picture.writeline("x"), EInvalidArgument);
    EXPECT_THROW(picture.writegrid(lettergrid()), EInvalidArgument);
}

TEST(printedpicturerect, StretchesToSeventySixPercentOfThePageKeepingTheAspect)
{
    // The width is 76% of 1000, 760, which leaves 120 on either side. The height follows from the
    // picture's 200 by 100: 760 * 100 / 200 = 380.
    EXPECT_EQ(printedpicturerect(QRect(0, 0, 1000, 1400), 20, QSize(200, 100)), QRect(120, 100, 760, 380));
    // An empty picture has no aspect to keep; the height is 0 and nothing is divided by the zero
    // width.
    EXPECT_EQ(printedpicturerect(QRect(0, 0, 1000, 1400), 20, QSize(0, 0)), QRect(120, 100, 760, 0));
}

int main(int argc, char** argv)
{
    // Qt reads the platform when the application object is made, so this must come first;
    // offscreen lets the tests run without a display. The object must exist before any widget and
    // outlive the tests, which is why the program has its own main.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
