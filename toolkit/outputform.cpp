/*
 * Runs the output dialog and carries its result to a printer, the clipboard, a file, a preview or
 * a workbook. OKButtonClick fixes the format, prepares the destination and creates the line
 * collector; the write methods then feed that collector, and the destructor hands its lines to
 * delivertext. Pictures skip the collector: writeimage sends them off at once. The member
 * destination steers both paths, with 0 meaning that nothing goes out. The printer and the
 * workbook are shared by the dialogs of a run, so a printer setting or an added sheet outlives the
 * dialog that made it.
 */
#include "toolkit/outputform.h"

#include "numerics/errors.h"
#include "toolkit/atomicfile.h"
#include "toolkit/excelfile.h"
#include "toolkit/formlayout.h"
#include "toolkit/globals.h"
#include "toolkit/jpegfile.h"
#include "toolkit/prog.h"
#include "toolkit/widgets.h"

#include <QApplication>
#include <QBuffer>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cstdlib>
#include <exception>
#include <filesystem>

// Set at the end of the constructor, so the dialog built last wins; the destructor clears it only
// if it still points to the dialog being destroyed.
TOutputForm* outputform = nullptr;

namespace {
const char* const invalidstyle = "Invalid output style";

bool pdfprinter(const QPrinter& printer) { return printer.outputFormat() == QPrinter::PdfFormat; }

// One print job from the first page to the last. A PDF goes to a temporary file beside the
// chosen one and replaces it only when the job has ended without error.
class PrintJob {
public:
    // The temporary name must be set before begin, which starts the output under the name the
    // printer holds at that moment.
    explicit PrintJob(QPrinter& printer) : m_printer(printer)
    {
        if (pdfprinter(printer)) {
            m_target = printer.outputFileName();
            m_file = std::make_unique<AtomicFileWriter>(str(m_target));
            printer.setOutputFileName(qt(m_file->temporaryname()));
        }
        if (!m_painter.begin(&printer)) {
            // The destructor does not run for an object whose constructor throws, so the printer
            // gets its name back here.
            restore();
            throw EFileError("Could not start printing");
        }
    }
    // Covers a job left by an exception: the painter is ended before the name changes back. After
    // finish the painter is inactive and restoring the name again changes nothing.
    ~PrintJob()
    {
        if (m_painter.isActive()) m_painter.end();
        restore();
    }
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    QPainter& painter() { return m_painter; }

    // Ending the painter completes the document, so it has to come before the commit. If it fails,
    // the exception skips the commit and the chosen file is not replaced.
    void finish()
    {
        if (!m_painter.end()) throw EFileError("Could not finish printing");
        if (m_file) {
            restore();
            m_file->commit();  // the printer wrote the temporary file by name
        }
    }

private:
    void restore()
    {
        if (m_file) m_printer.setOutputFileName(m_target);
    }

    QPrinter& m_printer;
    // The PDF name the user chose; it stays empty for a real printer, where m_file is null as
    // well.
    QString m_target;
    std::unique_ptr<AtomicFileWriter> m_file;
    QPainter m_painter;
};

// Fills each tab up to the next multiple of 8 columns. For "ab", a tab and "c", the result holds 2
// characters at the tab, so 8 - 2 = 6 blanks follow and "c" lands in column 8, counted from 0. A
// tab already at a multiple of 8 gives 8 blanks.
QString expandtabs(const std::string& line)
{
    const QString text = qt(line);
    QString result;
    for (const QChar c : text) {
        if (c == u'\t')
            result += QString(8 - result.size() % 8, u' ');
        else
            result += c;
    }
    return result;
}

void printlines(QPrinter& printer, const std::vector<std::string>& lines)
{
    PrintJob job(printer);
    QPainter& painter = job.painter();
    QFont font("Courier New", 10);
    font.setStyleHint(QFont::TypeWriter);
    painter.setFont(font);
    const QFontMetrics metrics = painter.fontMetrics();
    // The height is asked for at the printer's own resolution, to be in the same pixels as the
    // font metrics.
    const int pageheight = printer.pageLayout().paintRectPixels(printer.resolution()).height();
    int y = 0;
    for (const std::string& line : lines) {
        // With a text height and line spacing of 20 on a page of 100, the line at y = 80 still
        // fits (80 + 20 = 100) and the next one, at 100, opens a new page. The test y > 0 lets a
        // line taller than the page print at the top instead of asking for another page first.
        if (y > 0 && y + metrics.height() > pageheight) {
            if (!printer.newPage()) throw EFileError("Could not start a new page");
            y = 0;
        }
        // drawText takes the y of the baseline, so the ascent is added to the top of the line.
        painter.drawText(0, y + metrics.ascent(), expandtabs(line));
        y += metrics.lineSpacing();
    }
    job.finish();
}

void printpicture(QPrinter& printer, const QImage& picture)
{
    PrintJob job(printer);
    QPainter& painter = job.painter();
    painter.setFont(QFont("Arial", 12));
    const int textheight = painter.fontMetrics().height();  // the height of a line of "X"
    const QRect page(QPoint(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
    painter.drawImage(printedpicturerect(page, textheight, picture.size()), picture);
    job.finish();
}

std::string imagebytes(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format)) throw EFileError("Could not convert the picture");
    return bytes.toStdString();
}

// The encoder gets a view into rgb, which therefore has to live until the call returns. The row
// length is passed along because QImage pads rows to 4 bytes: 5 pixels need 15 bytes but occupy
// 16.
std::string jpegbytes(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    return encodejpeg({rgb.constBits(), rgb.width(), rgb.height(), static_cast<std::size_t>(rgb.bytesPerLine())});
}

// Runs a modal window and returns when it is closed. The widgets made with new pass to the window
// through its layout, and the label to the scroll area, so they are deleted with it.
void previewpicture(QWidget* owner, const QImage& picture)
{
    QDialog window(owner);
    window.setWindowTitle(qt(formcaption("Preview window")));
    auto* label = new QLabel;
    label->setPixmap(QPixmap::fromImage(picture));
    auto* area = new QScrollArea;
    area->setWidget(label);
    auto* close = new QPushButton("&Close");
    QObject::connect(close, &QPushButton::clicked, &window, &QDialog::accept);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(area);
    layout->addWidget(close, 0, Qt::AlignRight);
    // A picture of 300 by 200 gives a window of 340 by 280; one of 2000 by 2000 is held to 1000 by
    // 800 and scrolls.
    window.resize(std::min(picture.width() + 40, 1000), std::min(picture.height() + 80, 800));
    window.exec();
}

// The folder of this run's workbooks, made at the first spreadsheet output.
const std::string& workbookfolder()
{
    // If the lambda throws, the static stays uninitialised and the next call tries again; after a
    // success the same folder is returned for the rest of the run.
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::path(str(QDir::tempPath())) /
                               (prog.programname + "-output-XXXXXX")).string();
        // mkdtemp writes the name it chose over the X characters in place, so it needs the
        // string's own writable buffer, and pattern then holds the real folder.
        if (!::mkdtemp(pattern.data())) throw EFileError("Could not make a folder for the workbook");
        return pattern;
    }();
    return folder;
}
}  // namespace

QPrinter& outputprinter()
{
    // Made on first use, after the application object, and kept to the end of the run.
    static QPrinter* printer = [] {
        auto* p = new QPrinter(QPrinter::HighResolution);
        // As long as this format stays, choosepdffile asks for a name and PrintJob works through a
        // temporary file.
        p->setOutputFormat(QPrinter::PdfFormat);
        return p;
    }();
    return *printer;
}

OutputWorkbook& outputworkbook()
{
    static OutputWorkbook workbook;
    return workbook;
}

QImage monochromecopy(const QImage& picture)
{
    const QImage source = picture.convertToFormat(QImage::Format_RGB32);
    QImage copy(source.size(), QImage::Format_Mono);
    copy.setColor(0, qRgb(0, 0, 0));
    copy.setColor(1, qRgb(255, 255, 255));
    for (int y = 0; y < source.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        // The mask removes the top byte of the pixel, leaving red, green and blue. 0xFFFFFFFF
        // becomes 0xFFFFFF and gets index 1, white; 0xFFFEFEFE, a shade darker, gets index 0,
        // black.
        for (int x = 0; x < source.width(); ++x)
            copy.setPixel(x, y, (row[x] & 0xFFFFFFu) == 0xFFFFFFu ? 1 : 0);
    }
    return copy;
}

QRect printedpicturerect(const QRect& page, int textheight, QSize picture)
{
    // For a page of 1000 by 1400 at the origin, a text height of 20 and a picture of 400 by 200,
    // the width is 760, the height 760 * 200 / 400 = 380 and the corner (120, 100). The product is
    // formed in long long because it can exceed an int at printer resolutions, and a picture of
    // width 0 gets height 0 instead of a division by zero.
    const int width = page.width() * 76 / 100;
    const int height = picture.width() > 0
                           ? static_cast<int>(static_cast<long long>(width) * picture.height() / picture.width())
                           : 0;
    return {page.left() + page.width() * 12 / 100, page.top() + 5 * textheight, width, height};
}

// Takes the number of exceptions in flight now, for the destructor to compare with later. The
// style is const, so the captions and format list chosen here hold for the dialog's whole life.
TOutputForm::TOutputForm(QWidget* owner, std::uint8_t style_)
    : QDialog(owner), style(style_), m_uncaught(std::uncaught_exceptions())
{
    const OutputStyle kind = style == 0 ? OutputStyle::text : OutputStyle::picture;
    setWindowTitle(qt(formcaption("Output")));
    setFixedSize(400, 268);

    DestinationRadioGroup = new QGroupBox("Destination");
    DestinationButtons = new QButtonGroup(this);
    auto* destinations = new QVBoxLayout(DestinationRadioGroup);
    // Button ids start at 1 so that they equal the destination numbers; 0 is left for "none
    // chosen".
    int id = 1;
    for (const char* caption : {"&Printer", "&Clipboard", "&File", "Preview &window", "MS-E&xcel"}) {
        auto* button = new QRadioButton(caption);
        DestinationButtons->addButton(button, id++);
        destinations->addWidget(button);
    }

    SetupButton = new QPushButton("&Setup ...");
    FileNameEdit = new QLineEdit;
    BrowseButton = new QPushButton("&Browse ...");
    AppendCheckBox = new QCheckBox("&Append to existing file");
    FormatLabel = new QLabel("For&mat");
    FormatComboBox = new QComboBox;
    for (const std::string& name : outputformatnames(kind)) FormatComboBox->addItem(qt(name));
    FormatComboBox->setCurrentIndex(0);
    FormatLabel->setBuddy(FormatComboBox);
    TransposeCheckBox = new QCheckBox(kind == OutputStyle::text ? "&Transpose tables" : "Conver&t to black-white");
    OptionCheckBox = new QCheckBox;
    OptionCheckBox->hide();
    CancelButton = new QPushButton("Cancel");
    OKButton = new QPushButton("OK");
    OKButton->setDefault(true);

    auto* right = new QVBoxLayout;
    right->addWidget(SetupButton, 0, Qt::AlignLeft);
    auto* file = new QHBoxLayout;
    file->addWidget(FileNameEdit, 1);
    file->addWidget(BrowseButton);
    right->addLayout(file);
    right->addWidget(AppendCheckBox);
    auto* formats = new QHBoxLayout;
    formats->addWidget(FormatLabel);
    formats->addWidget(FormatComboBox, 1);
    right->addLayout(formats);
    right->addWidget(TransposeCheckBox);
    right->addWidget(OptionCheckBox);
    right->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(DestinationRadioGroup);
    top->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CancelButton);
    buttons->addWidget(OKButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);

    // The signals are connected after the format list is filled, because adding the first item
    // already changes the current index and would run FormatComboBoxChange on a half-built dialog.
    connect(DestinationButtons, &QButtonGroup::idClicked, this, [this](int item) { DestinationRadioGroupClick(item); });
    connect(FormatComboBox, &QComboBox::currentIndexChanged, this, [this] { FormatComboBoxChange(); });
    connect(FileNameEdit, &QLineEdit::textChanged, this, [this] { FileNameEditChange(); });
    connect(BrowseButton, &QPushButton::clicked, this, [this] { BrowseButtonClick(); });
    connect(SetupButton, &QPushButton::clicked, this, [this] { SetupButtonClick(); });
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });

    // An item outside 1..5 chooses nothing; the call just brings the enabled states into line with
    // destination 0, which leaves OK disabled.
    DestinationRadioGroupClick(0);
    CancelButton->setFocus();
    outputform = this;
}

TOutputForm::~TOutputForm()
{
    if (outputform == this) outputform = nullptr;
    // Counts are compared, rather than testing for any exception, so that a dialog used during
    // unwinding still delivers: built at 1 and destroyed at 1 is no failure, built at 0 and
    // destroyed at 1 is.
    const bool callerfailed = std::uncaught_exceptions() > m_uncaught;
    if (!callerfailed && style == 0 && destination != 0 && lines && !lines->lines().empty()) {
        // An exception leaving a destructor would end the program, so a failure ends here as a
        // message, after the busy cursor is gone.
        try {
            delivertext();
        } catch (const std::exception& e) {
            m_busy.reset();
            ui().message(MessageKind::error, e.what());
        }
    }
    m_busy.reset();
}

// Any style other than 0 counts as picture, so comparing the two "is text" answers is enough.
void TOutputForm::checkstyle(OutputStyle wanted) const
{
    if ((style == 0) != (wanted == OutputStyle::text)) throw EInvalidArgument(invalidstyle);
}

void TOutputForm::writeline(const std::string& text)
{
    checkstyle(OutputStyle::text);
    // lines is null until OK has succeeded, so text written before that, or after a plain Cancel,
    // is dropped without an error. The other text methods do the same.
    if (lines) lines->writeline(text);
}

void TOutputForm::writememo(const std::vector<std::string>& memo)
{
    checkstyle(OutputStyle::text);
    if (lines) lines->writememo(memo);
}

void TOutputForm::writegrid(const GridData& grid)
{
    checkstyle(OutputStyle::text);
    if (lines) lines->writegrid(grid);
}

void TOutputForm::enditem()
{
    checkstyle(OutputStyle::text);
    if (lines) lines->enditem();
}

void TOutputForm::writeimage(const QImage& image)
{
    checkstyle(OutputStyle::picture);
    const bool bitmap = format == outputformat::bitmap;
    // The black-white copy is made for the bitmap format alone, and the clipboard, file and
    // preview cases use it; the printer and the workbook get the image as passed in.
    const QImage shown = bitmap && TransposeCheckBox->isChecked() ? monochromecopy(image) : image;
    switch (destination) {
    case 1: printpicture(outputprinter(), image); break;
    case 2:
        if (bitmap) {
            QApplication::clipboard()->setImage(shown);
        } else {
            auto* data = new QMimeData;
            const std::string bytes = jpegbytes(image);
            // QByteArray copies the bytes here, so the local string may go; the clipboard takes
            // ownership of data.
            data->setData("image/jpeg", QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
            QApplication::clipboard()->setMimeData(data);
        }
        break;
    case 3:
        if (bitmap)
            write_file_atomically(filename, imagebytes(shown, "BMP"));
        else
            write_file_atomically(filename, jpegbytes(image));
        break;
    case 4: previewpicture(this, shown); break;
    case 5: {
        // The sheet is added to a copy, so an exception while encoding or adding leaves the run's
        // workbook as it was.
        OutputWorkbook next = outputworkbook();
        next.addpicturesheet(m_sheetname, imagebytes(image, "PNG"));
        deliverworkbook(std::move(next));
        break;
    }
    default: break;
    }
}

void TOutputForm::writetreeview(QWidget* treeview)
{
    checkstyle(OutputStyle::picture);
    if (treeview) writeimage(treeview->grab().toImage());
}

void TOutputForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
    placeinsidescreen(this);
}

void TOutputForm::FormShow()
{
    const OutputStyle kind = style == 0 ? OutputStyle::text : OutputStyle::picture;
    // A name preset by the caller is kept; an empty one becomes "output" plus the format's
    // extension in the current folder.
    if (filename.empty())
        filename = (std::filesystem::current_path() / defaultoutputname(kind, FormatComboBox->currentIndex())).string();
    OptionCheckBox->setVisible(!OptionCheckBox->text().isEmpty());
    showfilename(filename);
    // Called directly because setText sends textChanged only when the text differs, and append may
    // have been preset without a change of name.
    updateappend();
}

void TOutputForm::showfilename(const std::string& name)
{
    FileNameEdit->setText(qt(name));
    FileNameEdit->setCursorPosition(0);
}

void TOutputForm::DestinationRadioGroupClick(int item)
{
    if (item >= 1 && item <= 5) {
        destination = static_cast<std::uint8_t>(item);
        // This matters when code, not a click, calls the handler. setChecked does not send
        // idClicked, so the handler is not entered again.
        if (QAbstractButton* button = DestinationButtons->button(item)) button->setChecked(true);
    }
    SetupButton->setEnabled(destination == 1);
    FileNameEdit->setEnabled(destination == 3);
    BrowseButton->setEnabled(destination == 3);
    const bool formats = destination >= 2 && destination <= 4;
    FormatComboBox->setEnabled(formats);
    FormatLabel->setEnabled(formats);
    OKButton->setEnabled(destination != 0);
    updateappend();
}

void TOutputForm::FormatComboBoxChange()
{
    const OutputStyle kind = style == 0 ? OutputStyle::text : OutputStyle::picture;
    const int index = FormatComboBox->currentIndex();
    if (index < 0) return;
    // Turns "/data/run.txt" into "/data/run.tex" when TeX is picked. The new text reaches filename
    // through FileNameEditChange.
    showfilename(replaceextension(str(FileNameEdit->text()), outputextension(kind, index)));
}

void TOutputForm::FileNameEditChange()
{
    filename = str(FileNameEdit->text());
    updateappend();
}

void TOutputForm::updateappend()
{
    std::error_code error;
    // The error_code overload reports an unreachable path as "not a file" instead of throwing
    // while the user types.
    const bool enabled = style == 0 && destination == 3 && !filename.empty() &&
                         std::filesystem::is_regular_file(filename, error);
    AppendCheckBox->setEnabled(enabled);
    // A disabled box shows no tick, but append itself is untouched, so a preset shows up again
    // once the name is that of an existing file.
    AppendCheckBox->setChecked(enabled && append);
}

void TOutputForm::BrowseButtonClick()
{
    const OutputStyle kind = style == 0 ? OutputStyle::text : OutputStyle::picture;
    const int index = std::max(FormatComboBox->currentIndex(), 0);
    FileRequest request;
    request.filter = outputfilter(kind, index);
    request.initialpath = filename;
    // The extension carries its dot, which the request leaves out: ".txt" gives "txt".
    request.defaultextension = outputextension(kind, index).substr(1);
    if (const auto chosen = ui().savefilename(request)) showfilename(*chosen);
}

void TOutputForm::SetupButtonClick()
{
    QPrintDialog dialog(&outputprinter(), this);
    dialog.exec();
}

// False means that the user cancelled the file question, and OKButtonClick then leaves the dialog
// open. The name used last is offered again, which works because PrintJob puts it back after
// printing.
bool TOutputForm::choosepdffile()
{
    QPrinter& printer = outputprinter();
    if (!pdfprinter(printer)) return true;
    FileRequest request;
    request.title = "Print to PDF file";
    request.filter = "PDF files (*.pdf);;All files (*)";
    request.defaultextension = "pdf";
    request.initialpath = printer.outputFileName().isEmpty()
                              ? (std::filesystem::current_path() / "output.pdf").string()
                              : str(printer.outputFileName());
    const auto chosen = ui().savefilename(request);
    if (!chosen) return false;
    printer.setOutputFileName(qt(*chosen));
    return true;
}

void TOutputForm::OKButtonClick()
{
    try {
        format = static_cast<std::uint8_t>(std::max(FormatComboBox->currentIndex(), 0));
        std::unique_ptr<OutputText> collected;
        if (style == 0) collected = std::make_unique<OutputText>(format, TransposeCheckBox->isChecked(), DecimalSeparator);
        switch (destination) {
        case 1:
            if (!choosepdffile()) return;
            break;
        case 3:
            if (style == 0) {
                // Made before accept, so that an exception from opening the output is reported
                // while the user can still pick another name.
                m_file = std::make_unique<OutputFile>(filename, AppendCheckBox->isChecked());
                append = AppendCheckBox->isChecked();
            }
            break;
        case 5:
            ++prog.sheetcount;
            m_sheetname = prog.programname + std::to_string(prog.sheetcount);
            break;
        default: break;
        }
        // Set after the steps that may fail or be cancelled, so an attempt that did not succeed
        // leaves no new collector behind.
        lines = std::move(collected);
        // The busy cursor lasts from here, through the caller's writing, until the destructor
        // resets it.
        m_busy.emplace();
        accept();
    } catch (const std::exception& e) {
        // the dialog stays open for another choice
        ui().message(MessageKind::error, e.what());
    }
}

void TOutputForm::CancelButtonClick() { reject(); }

void TOutputForm::reject()
{
    // Escape and the window's close box cancel as the button does
    destination = 0;
    QDialog::reject();
}

// Called from the destructor, which has checked that lines is set and not empty; what it throws is
// caught there.
void TOutputForm::delivertext()
{
    const std::vector<std::string>& text = lines->lines();
    switch (destination) {
    case 1: printlines(outputprinter(), text); break;
    case 2: ui().setclipboardtext(joinoutputlines(text)); break;
    case 3:
        if (m_file) m_file->deliver(text);
        break;
    case 4: ui().showtext(formcaption("Preview window"), text); break;
    case 5: {
        OutputWorkbook next = outputworkbook();
        next.addtextsheet(m_sheetname, text, DecimalSeparator, lines->textfields());
        deliverworkbook(std::move(next));
        break;
    }
    default: break;
    }
}

// The run's workbook grows by a sheet only once the file holding it is written.
void TOutputForm::deliverworkbook(OutputWorkbook next)
{
    // The number is taken from the copy that already has the new sheet: a sheetcount of 2 gives
    // output-2.xlsx, so a growing workbook gets a new file name each time.
    const std::string path =
        (std::filesystem::path(workbookfolder()) / ("output-" + std::to_string(next.sheetcount()) + ".xlsx")).string();
    next.save(path);
    outputworkbook() = std::move(next);
    // The file is complete by now, so failing to open it is a warning that names the path, not an
    // error.
    if (!openwithshell(path)) showwarning("The workbook was saved as " + path + " but could not be opened.");
}
