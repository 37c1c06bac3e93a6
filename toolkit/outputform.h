// toolkit/outputform.h: the one dialog through which every table, text and picture leaves the
// screen: to the printer (a PDF file unless Setup chooses a printer), the clipboard, a file,
// a preview window or a spreadsheet workbook.
//
//     TOutputForm form(this, 0);                 // text style; `outputform` points to it
//     if (form.exec() == QDialog::Accepted) {
//         form.writegrid(table);
//         form.enditem();
//     }
//     // leaving the scope delivers the text, unless an exception is on its way out
//
// Text output is collected while the caller writes and delivered when the dialog is
// destroyed; a picture is delivered by writeimage at once.
#pragma once

#include "toolkit/excelfile.h"
#include "toolkit/outputformats.h"
#include "toolkit/uiservices.h"

#include <QDialog>
#include <QImage>
#include <QRect>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class GridData;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;

class TOutputForm : public QDialog {
    Q_OBJECT

public:
    // `style`: 0 text (lines, memos, grids), 1 picture.
    TOutputForm(QWidget* owner, std::uint8_t style);
    // Delivers the collected text to the destination chosen. Nothing is delivered after
    // Cancel, for an output without lines, or while an exception leaves the caller's scope
    // (its writing failed: a half-written table must not pass for the output). A failed
    // delivery is reported in an error message.
    ~TOutputForm() override;

    const std::uint8_t style;
    std::uint8_t format = 0;       // index of the format list when OK was pressed
    std::uint8_t destination = 0;  // 0 none, 1 printer, 2 clipboard, 3 file, 4 preview, 5 spreadsheet
    std::string filename;          // may be preset; read back after OK
    bool append = false;           // may be preset; the append box's state when OK was pressed
    // The collected lines (text style), made when OK is pressed.
    std::unique_ptr<OutputText> lines;

    // Text style; each raises EInvalidArgument "Invalid output style" in picture style.
    void writeline(const std::string& text);
    void writememo(const std::vector<std::string>& memo);
    void writegrid(const GridData& grid);
    void enditem();
    // Picture style; each raises EInvalidArgument "Invalid output style" in text style, and
    // passes on what fails while delivering (EFileError for a file that cannot be written).
    void writeimage(const QImage& image);
    // The widget as it is drawn, frame and children included, delivered as writeimage does.
    void writetreeview(QWidget* treeview);

    // Handlers, public so that tests drive the dialog as a user does.
    void FormShow();
    void DestinationRadioGroupClick(int item);  // 1..5 in the order of the items
    void FormatComboBoxChange();
    void FileNameEditChange();
    void BrowseButtonClick();
    void SetupButtonClick();
    void OKButtonClick();
    void CancelButtonClick();

    QGroupBox* DestinationRadioGroup;
    QButtonGroup* DestinationButtons;
    QPushButton* SetupButton;
    QLineEdit* FileNameEdit;
    QPushButton* BrowseButton;
    QCheckBox* AppendCheckBox;
    QLabel* FormatLabel;
    QComboBox* FormatComboBox;
    // "&Transpose tables" in text style, "Conver&t to black-white" in picture style.
    QCheckBox* TransposeCheckBox;
    // Shown only when the caller gives it a caption before the dialog is shown.
    QCheckBox* OptionCheckBox;
    QPushButton* CancelButton;
    QPushButton* OKButton;

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void checkstyle(OutputStyle wanted) const;
    // Fills the file field, which shows the start of the name: its folders first.
    void showfilename(const std::string& name);
    void updateappend();
    bool choosepdffile();
    void delivertext();
    void deliverworkbook(OutputWorkbook next);

    int m_uncaught;
    std::unique_ptr<OutputFile> m_file;
    std::string m_sheetname;
    std::optional<BusyCursor> m_busy;
};

// The dialog in use, or nullptr.
extern TOutputForm* outputform;

// The printer of the run: Setup chooses it; until then a PDF file whose name is asked for
// at each printed output.
QPrinter& outputprinter();
// The workbook the spreadsheet destination adds its sheets to during the run.
OutputWorkbook& outputworkbook();

// The copy of a picture that "Conver&t to black-white" gives: white stays white, every other
// colour becomes black.
QImage monochromecopy(const QImage& picture);
// Where a picture goes on a printed page whose paint area is `page`: from 12% of the page
// width, 76% of it wide, its top 5 text heights down, its height keeping the picture's
// aspect ratio.
QRect printedpicturerect(const QRect& page, int textheight, QSize picture);
