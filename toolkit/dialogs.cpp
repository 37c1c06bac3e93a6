/*
 * Builds the program's small windows in code and runs most of them modally. The prompt, the choice
 * and the find window follow one path: the request is copied into the controls, exec() runs, and
 * the answer is read back from the controls only when OK was accepted. Each keeps its OK button in
 * step with whether there is an answer to take, and the prompt and the find window check once more
 * in accept(). The plot, table and memo windows only put their content above the buttons of
 * TZorForm and say what is to be printed. Two globals carry state: `inputform` points at a prompt
 * on the stack while it runs, and `splashform` owns the splash from showsplashwindow until
 * closesplashwindow.
 */
#include "toolkit/dialogs.h"

#include "toolkit/widgets.h"
#include "toolkit/formlayout.h"
#include "toolkit/globals.h"
#include "toolkit/outputform.h"
#include "toolkit/prog.h"
#include "toolkit/stringgrid.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>


TInputForm* inputform = nullptr;
TSplashForm* splashform = nullptr;

namespace {

// The row is returned without a parent; the caller must add it to a window's layout, which then
// owns it. The stretch between the two groups keeps one at the left edge and the other at the
// right, also when one list is empty.
QHBoxLayout* buttonrow(std::initializer_list<QWidget*> left, std::initializer_list<QWidget*> right)
{
    auto* row = new QHBoxLayout;
    for (QWidget* w : left) row->addWidget(w);
    row->addStretch();
    for (QWidget* w : right) row->addWidget(w);
    return row;
}

QPushButton* standardbutton(QWidget* parent, int role)
{
    auto* button = new QPushButton(parent);
    setstandardbutton(button, role);
    return button;
}

// The first character of a UTF-8 text.
char32_t firstcharacter(const std::string& text)
{
    // Going through UCS-4 keeps a character outside the 16-bit range whole, where the first QChar
    // would give only half of a surrogate pair. An empty text gives a blank, so the result for an
    // empty cell differs from the 0 that stands for Cancel.
    const QString q = qt(text);
    if (q.isEmpty()) return U' ';
    return q.toUcs4().value(0);
}

}  // namespace

// --- Prompts

TInputForm::TInputForm(QWidget* parent)
    : QDialog(parent),
      PromptLabel(new QLabel(this)),
      Edit(new QLineEdit(this)),
      ForeignButton(standardbutton(this, buttonrole::foreignchar)),
      CancelButton(standardbutton(this, buttonrole::cancel)),
      OKButton(standardbutton(this, buttonrole::ok)),
      RefusalLabel(new QLabel(this))
{
    setWindowTitle(qt(formcaption("Input")));
    // A name in the question is shown as it is written, never as markup.
    PromptLabel->setTextFormat(Qt::PlainText);
    PromptLabel->setWordWrap(true);
    PromptLabel->hide();
    RefusalLabel->setWordWrap(true);
    QPalette warning = RefusalLabel->palette();
    warning.setColor(QPalette::WindowText, Qt::darkRed);
    RefusalLabel->setPalette(warning);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PromptLabel);
    layout->addWidget(Edit);
    layout->addWidget(RefusalLabel);
    layout->addStretch();
    layout->addLayout(buttonrow({ForeignButton}, {CancelButton, OKButton}));
    // Typing and setText both end in validate, so the button and the refusal follow the text
    // however it changes.
    connect(Edit, &QLineEdit::textChanged, this, &TInputForm::validate);
    resize(288, 98);
    setformlayout(this, formlayout::dialog);
    Edit->setFocus();
}

void TInputForm::prepare(const InputRequest& request)
{
    // Stored before the text is set below: setText can emit textChanged, and validate would then
    // judge the new text by the previous request's rules.
    m_request = request;
    setWindowTitle(qt(formcaption(request.prompt.empty() ? "Input" : request.prompt)));
    // Without a window manager there is no title bar: a run of prompts would not say which
    // value each one asks.
    PromptLabel->setText(qt(request.prompt));
    PromptLabel->setVisible(!request.prompt.empty());
    // Runs after the question has its text and visibility, because a hidden label takes no room in
    // the layout and the height would come out too small.
    fitcaption();
    Edit->setEchoMode(request.kind == InputKind::password ? QLineEdit::Password : QLineEdit::Normal);
    // A password prompt starts empty even when the request carries an initial text.
    Edit->setText(qt(request.kind == InputKind::password ? std::string() : request.initial));
    Edit->selectAll();
    ForeignButton->setVisible(allowforeign && request.kind != InputKind::number);
    // Called outright, since textChanged stays silent when the new text equals the old one, as
    // when an empty prompt follows an empty prompt, while the rules may have changed.
    validate();
}

// Only ever enlarges the window: both sizes are the larger of what is needed and what is there.
// The width is settled first because the height of the wrapped question depends on it.
void TInputForm::fitcaption()
{
    // The title bar, where a window manager draws one, shows the caption whole.
    const int fitted = std::max(captionwidth(this), width());
    // The question inside wraps only where the screen is too narrow for it.
    const int high = std::max(height(), layout()->totalHeightForWidth(fitted));
    if (fitted == width() && high == height()) return;
    // The centre is taken before the resize, which would move it. A window at x 100 and 288 wide
    // has its centre at 243; grown to 400 it moves to x 43. The top edge stays, so extra height
    // goes downwards, and the last call brings the window back on the screen.
    const QPoint centre = geometry().center();
    setFixedSize(fitted, high);
    move(centre.x() - fitted / 2, y());
    placeinsidescreen(this);
}

// An empty string from inputrefusal means that the text passes. For an empty text that is refused,
// the label stays blank but OK is still disabled and its tooltip gives the reason.
void TInputForm::validate()
{
    const std::string refusal = inputrefusal(m_request.kind, m_request.check, text());
    OKButton->setEnabled(refusal.empty());
    // An empty text needs no explanation while the user has not typed anything.
    RefusalLabel->setText(text().empty() ? QString() : qt(refusal));
    OKButton->setToolTip(refusal.empty() ? qt("Accept and close the window") : qt(refusal));
}

void TInputForm::showEvent(QShowEvent* event)
{
    validate();
    QDialog::showEvent(event);
}

std::string TInputForm::text() const { return str(Edit->text()); }

// The verdict is read back from the button that validate has just set, so a call that does not
// come from a click on OK meets the same check.
void TInputForm::accept()
{
    validate();
    if (OKButton->isEnabled()) QDialog::accept();
}

std::optional<std::string> runinputform(const InputRequest& request)
{
    TInputForm form(ownerwindow());
    form.prepare(request);
    // The previous pointer is kept and put back after exec, so a prompt opened while another is
    // running leaves `inputform` on the outer one. It must be reset before `form` goes out of
    // scope, or it would point at a dead object.
    TInputForm* const outer = std::exchange(inputform, &form);
    const int result = form.exec();
    inputform = outer;
    if (result != QDialog::Accepted) return std::nullopt;
    return form.text();
}

// --- Choice

TChooseForm::TChooseForm(QWidget* parent)
    : QDialog(parent),
      RadioGroup(new QGroupBox(this)),
      CancelButton(standardbutton(this, buttonrole::cancel)),
      OKButton(standardbutton(this, buttonrole::ok)),
      m_buttons(new QButtonGroup(this))
{
    setWindowTitle(qt(formcaption("Choose")));
    // A layout constructed with a widget installs itself there and belongs to it, so the pointer
    // need not be kept; prepare reaches it through RadioGroup->layout().
    new QVBoxLayout(RadioGroup);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(RadioGroup, 1);
    layout->addLayout(buttonrow({}, {CancelButton, OKButton}));
    connect(m_buttons, &QButtonGroup::idToggled, this, [this] { OKButton->setEnabled(selected() != 0); });
    OKButton->setEnabled(false);
    resize(288, 138);
}

void TChooseForm::prepare(const std::vector<std::string>& options, const std::string& caption, int choice)
{
    // Deleting a radio button also takes it out of its layout and its button group, so the window
    // can be prepared again with another list and the ids start over from 1.
    for (QRadioButton* b : Options) delete b;
    Options.clear();
    RadioGroup->setTitle(qt(caption));
    for (std::size_t i = 0; i < options.size(); ++i) {
        auto* button = new QRadioButton(qt(options[i]), RadioGroup);
        RadioGroup->layout()->addWidget(button);
        // Ids count from 1 to leave 0 free for "nothing selected". Options[i] has id i + 1, which
        // is why the preselection below subtracts 1.
        m_buttons->addButton(button, static_cast<int>(i) + 1);
        Options.push_back(button);
    }
    // A choice outside 1 to the number of options, 0 included, leaves every button off.
    if (choice >= 1 && choice <= static_cast<int>(Options.size())) Options[choice - 1]->setChecked(true);
    // Needed besides the idToggled connection: with nothing preselected no button toggles on, and
    // OK would keep the state of the earlier list.
    OKButton->setEnabled(selected() != 0);
    setMinimumSize(0, 0);  // the size of an earlier list was fixed
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Each option after the first adds 24 pixels: three options give 138 + 48 = 186, while one
    // option or an empty list gives 138.
    resize(288, 138 + 24 * std::max(0, static_cast<int>(options.size()) - 1));
    setformlayout(this, formlayout::dialog);
}

// checkedId() is -1 when no button is checked; the maximum turns that into 0.
int TChooseForm::selected() const { return std::max(0, m_buttons->checkedId()); }

int TChooseForm::choose(const std::vector<std::string>& options, const std::string& caption, int& choice)
{
    prepare(options, caption, choice);
    if (exec() == QDialog::Accepted && selected() != 0) {
        choice = selected();
        return 1;
    }
    choice = 0;
    return 2;
}

// --- Foreign characters

std::string foreigncharcaption(bool decorated)
{
    const std::string sample = "F\u00f4\u00ae\u20ac\u00efg\u00f1";
    return decorated ? "&" + sample + " ..." : sample;
}

// Codes from 0x80 to 0x9F go through the table, the others stand for themselves: 0x99 reads
// high[25], which is 0x2122, and 0xE9 stays 0xE9. The first test also catches negative codes, so
// the table index stays within 0 to 31.
char32_t windows1252char(int code)
{
    // The code page's own characters where it differs from Latin-1; 0: not assigned.
    static constexpr char32_t high[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    if (code < 0x20 || code == 0x7F || code > 0xFF) return 0;
    if (code >= 0x80 && code < 0xA0) return high[code - 0x80];
    return static_cast<char32_t>(code);
}

std::string utf8char(char32_t c) { return str(QString::fromUcs4(&c, 1)); }

TForeignCharForm::TForeignCharForm(QWidget* parent)
    : QDialog(parent),
      Grid(new StringGrid(this)),
      CancelButton(standardbutton(this, buttonrole::cancel)),
      OKButton(standardbutton(this, buttonrole::ok))
{
    setWindowTitle(qt(formcaption(foreigncharcaption(false) + " character")));
    GridData cells(16, 16);
    cells.FixedRows = 0;
    cells.FixedCols = 0;
    cells.DefaultColWidth = 16;
    cells.Row = 0;
    cells.Col = 0;
    // Cells is indexed by column first, then row: code 233 goes to column 9, row 14. Codes without
    // a character are skipped, which leaves the first two rows empty.
    for (int code = 0; code < 256; ++code) {
        const char32_t c = windows1252char(code);
        if (c != 0) cells.Cells[code % 16][code / 16] = utf8char(c);
    }
    Grid->setData(std::move(cells));
    Grid->verticalHeader()->setDefaultSectionSize(16);
    Grid->horizontalScrollBar()->setVisible(false);
    // The grid opens with cell (0, 0) as the current one although the user has picked nothing, so
    // OK waits for a click.
    OKButton->setEnabled(false);
    connect(Grid, &QAbstractItemView::clicked, this, [this] { OKButton->setEnabled(true); });
    connect(Grid, &QAbstractItemView::doubleClicked, this, [this] {
        OKButton->setEnabled(true);
        accept();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Grid, 1);
    layout->addLayout(buttonrow({}, {CancelButton, OKButton}));
    resize(296, 352);
    setformlayout(this, formlayout::dialog);
}

char32_t TForeignCharForm::chosen() const
{
    const GridData& cells = Grid->griddata();
    return firstcharacter(Grid->celltext(cells.Col, cells.Row));
}

// 0 can only mean Cancel here, since an empty cell is read as a blank.
char32_t TForeignCharForm::pick() { return exec() == QDialog::Accepted ? chosen() : 0; }

char32_t pickforeignchar()
{
    TForeignCharForm form(mainwindow());
    return form.pick();
}

void foreigncharclick()
{
    const char32_t c = pickforeignchar();
    if (c != 0) copytexttoclipboard(utf8char(c));
}

// --- Find

TFindForm::TFindForm(QWidget* parent)
    : QDialog(parent),
      TextEdit(new QLineEdit(this)),
      UpwardsButton(new QRadioButton("&Upwards")),
      DownwardsButton(new QRadioButton("&Downwards")),
      CursorButton(new QRadioButton("From &cursor")),
      FullButton(new QRadioButton("&Full")),
      SensitiveButton(new QRadioButton("&Sensitive")),
      InsensitiveButton(new QRadioButton("&Insensitive")),
      CancelButton(standardbutton(this, buttonrole::cancel)),
      OKButton(standardbutton(this, buttonrole::ok))
{
    setWindowTitle(qt(formcaption("Find")));
    auto* label = new QLabel("&Text", this);
    label->setBuddy(TextEdit);
    auto* textrow = new QHBoxLayout;
    textrow->addWidget(label);
    textrow->addWidget(TextEdit, 1);
    auto* groups = new QHBoxLayout;
    // Radio buttons exclude one another among the children of one parent. Adding a pair to the
    // box's layout makes the box its parent, so the three pairs are set independently.
    const auto group = [&](const char* title, QRadioButton* a, QRadioButton* b) {
        auto* box = new QGroupBox(title, this);
        auto* column = new QVBoxLayout(box);
        column->addWidget(a);
        column->addWidget(b);
        groups->addWidget(box);
    };
    group("Direction", UpwardsButton, DownwardsButton);
    group("Scope", CursorButton, FullButton);
    group("Case", SensitiveButton, InsensitiveButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(textrow);
    layout->addLayout(groups);
    layout->addLayout(buttonrow({}, {CancelButton, OKButton}));
    connect(TextEdit, &QLineEdit::textChanged, this,
            [this](const QString& t) { OKButton->setEnabled(!t.isEmpty()); });
    resize(329, 171);
    setformlayout(this, formlayout::dialog);
    // With the fields still at their defaults this selects downwards, from the cursor and
    // insensitive, and disables OK.
    FormShow();
}

void TFindForm::FormShow()
{
    (flags & findflag::upwards ? UpwardsButton : DownwardsButton)->setChecked(true);
    (flags & findflag::wholegrid ? FullButton : CursorButton)->setChecked(true);
    (flags & findflag::casesensitive ? SensitiveButton : InsensitiveButton)->setChecked(true);
    TextEdit->setText(qt(text));
    TextEdit->selectAll();
    // Set directly because setText emits nothing when the text is unchanged, so the connection
    // made in the constructor cannot be relied on here.
    OKButton->setEnabled(!text.empty());
}

void TFindForm::showEvent(QShowEvent* event)
{
    // Callers fill `text` and `flags` after construction, as findwithdialog does, so the controls
    // have to be set again when the window is shown.
    FormShow();
    QDialog::showEvent(event);
}

void TFindForm::accept()
{
    if (TextEdit->text().isEmpty()) return;
    text = str(TextEdit->text());
    // The flags are built anew from the three pairs; any other bit the caller had set is dropped.
    flags = (UpwardsButton->isChecked() ? findflag::upwards : 0) |
            (FullButton->isChecked() ? findflag::wholegrid : 0) |
            (SensitiveButton->isChecked() ? findflag::casesensitive : 0);
    QDialog::accept();
}

bool findwithdialog(StringGrid* grid, std::string& text, int& flags)
{
    TFindForm form(grid != nullptr ? grid->window() : ownerwindow());
    form.text = text;
    form.flags = flags;
    if (form.exec() != QDialog::Accepted) return false;
    // The answer is handed back before the search, so a text that is not found is still offered
    // the next time. After Cancel the caller's values are untouched.
    text = form.text;
    flags = form.flags;
    if (findingrid(grid, text, flags)) return true;
    showinformation("Search string '" + text + "' not found");
    return false;
}

// --- The base window and its children

PlotCanvas::PlotCanvas(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(100, 100);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
}

void PlotCanvas::setimage(QImage picture)
{
    image = std::move(picture);
    update();
}

void PlotCanvas::paintEvent(QPaintEvent*)
{
    // Without a picture only the white background filled by Qt shows.
    if (image.isNull()) return;
    QPainter painter(this);
    // The picture is stretched to the whole area, without keeping its proportions.
    painter.drawImage(rect(), image);
}

namespace {

// The child's control above the buttons "Print ..." and "Close".
void placechild(QVBoxLayout* body, QHBoxLayout* buttons, QWidget* content, QPushButton* print, QPushButton* close)
{
    body->addWidget(content, 1);
    buttons->addWidget(print);
    buttons->addWidget(close);
}

}  // namespace

TPlotForm::TPlotForm(QWidget* parent) : TZorForm(parent, formcaption("Plot")), Image(new PlotCanvas(this))
{
    // buttonrow() without arguments is the window's own row, inherited from TZorForm; inside these
    // classes it hides the function of the same name above.
    placechild(body(), buttonrow(), Image, printbutton(), closebutton());
}

void TPlotForm::PrintButtonClick()
{
    TOutputForm form(this, 1);
    // Writes the stored picture itself, not the copy scaled to the window.
    if (form.exec() == QDialog::Accepted) form.writeimage(Image->image);
}

TStringGridForm::TStringGridForm(QWidget* parent) : TZorForm(parent, formcaption("Table")), Grid(new StringGrid(this))
{
    placechild(body(), buttonrow(), Grid, printbutton(), closebutton());
    Grid->setShowGrid(true);
    // A table shown on its own is read whole: a report that sets names side by side must not
    // cut one of them to make room for the other.
    Grid->set_whole_text(true);
}

void TStringGridForm::PrintButtonClick()
{
    printwith([this](TOutputForm& form) { form.writegrid(Grid->wholetable()); });
}

void TStringGridForm::loadgrid(const GridData& grid)
{
    // The data must be in the grid before the fit, which measures the table's whole width.
    Grid->setData(grid);
    fit_table_width();
}

void TStringGridForm::loadstrmatrix(const Tstrmatrix& matrix)
{
    GridData grid;
    strmatrixtogrid(matrix, grid);
    Grid->setData(std::move(grid));
    fit_table_width();
}

void TStringGridForm::fit_table_width()
{
    // The window grows, about its centre, to the width of the whole table, no wider than the
    // screen; where that is too narrow the columns of text share what there is.
    layout()->activate();
    // Everything but the grid keeps its width: a window of 500 with a grid of 460 and a table of
    // 700 wants 500 - 460 + 700 = 740, and moves left by 120 to keep its centre. Activating the
    // layout first makes the grid's width current. The window is never made narrower.
    const int wanted = std::min(width() - Grid->width() + Grid->whole_width(), screenroom(this).width());
    if (wanted > width()) setGeometry(x() - (wanted - width()) / 2, y(), wanted, height());
}

TMemoForm::TMemoForm(QWidget* parent)
    : TZorForm(parent, formcaption("Memo")), Memo(new QPlainTextEdit(this)), WrapCheckBox(new QCheckBox("&Wrap lines", this))
{
    Memo->setReadOnly(true);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    placechild(body(), buttonrow(), Memo, printbutton(), closebutton());
    buttonrow()->insertWidget(0, WrapCheckBox);
    // clicked is emitted for the user's clicks but not by setChecked, so the update of the box in
    // wrapclick does not call wrapclick again.
    connect(WrapCheckBox, &QCheckBox::clicked, this, [this] { wrapclick(); });
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
}

void TMemoForm::PrintButtonClick()
{
    printwith([this](TOutputForm& form) { form.writememo(lines()); });
}

// The memo's wrap mode is the state that counts; the check box is set to match it afterwards. So
// the toggle works alike for a click on the box, which has already changed its own mark, and for a
// call from code.
void TMemoForm::wrapclick()
{
    const bool wrap = Memo->lineWrapMode() == QPlainTextEdit::NoWrap;
    Memo->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    Memo->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    const QSignalBlocker quiet(WrapCheckBox);
    WrapCheckBox->setChecked(wrap);
}

void TMemoForm::setwrapped(bool wrapped)
{
    // Since wrapclick can only toggle, it is called just when the present mode differs from the
    // one asked for.
    if ((Memo->lineWrapMode() != QPlainTextEdit::NoWrap) != wrapped) wrapclick();
}

void TMemoForm::addline(const std::string& text) { addlines({text}); }

void TMemoForm::addlines(const std::vector<std::string>& lines)
{
    if (lines.empty()) return;
    QTextCursor cursor(Memo->document());
    cursor.movePosition(QTextCursor::End);
    // One insertion: a memo of a hundred thousand lines fills in one go. The first line of
    // an empty memo goes into the block it already has, so an empty line is a line too.
    const QString text = qtlist(lines).join(QChar::ParagraphSeparator);
    // An empty document and one holding a single empty line both have one block, so m_linecount
    // tells them apart. Adding "" and then "a" inserts nothing at first but sets the count to 1;
    // the second call then puts a separator before "a", and lines() gives both. Only whether the
    // count is zero is ever asked.
    cursor.insertText(m_linecount > 0 ? QChar(QChar::ParagraphSeparator) + text : text);
    m_linecount += static_cast<int>(lines.size());
}

bool TMemoForm::loadfile(const std::string& filename)
{
    const std::optional<std::vector<std::string>> lines = readtextfilelines(filename);
    if (!lines) return false;
    addlines(*lines);
    return true;
}

std::vector<std::string> TMemoForm::lines() const
{
    std::vector<std::string> result;
    // Even an empty document has one block, which would otherwise be returned as an empty line.
    if (m_linecount == 0) return result;
    for (QTextBlock block = Memo->document()->begin(); block.isValid(); block = block.next())
        result.push_back(str(block.text()));
    return result;
}

// --- About box and splash

QImage splashpicture(const std::string& bitmapfile)
{
    QImage picture;
    if (!bitmapfile.empty() && QFileInfo::exists(qt(bitmapfile))) picture.load(qt(bitmapfile));
    // A file that exists but cannot be read as a picture leaves it null, so that case gets the
    // drawn picture too.
    if (!picture.isNull()) return picture;
    picture = QImage(500, 400, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    painter.drawText(QRect(200, 200, 300, 200), Qt::AlignLeft | Qt::AlignTop, qt(captionprogramname()));
    return picture;
}

TAboutForm::TAboutForm(QWidget* parent)
    : QDialog(parent),
      Image(new QLabel(this)),
      NameLabel(new QLabel(this)),
      LinkLabel(new QLabel(this)),
      CloseButton(standardbutton(this, buttonrole::close))
{
    setWindowTitle(qt(formcaption("About")));
    Image->setFixedSize(500, 400);
    Image->setScaledContents(true);
    setlinklabel(LinkLabel, false);
    CloseButton->setDefault(true);
    auto* labels = new QVBoxLayout;
    labels->addWidget(NameLabel);
    labels->addWidget(LinkLabel);
    auto* bottom = new QHBoxLayout;
    bottom->addLayout(labels, 1);
    bottom->addWidget(CloseButton, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Image);
    layout->addLayout(bottom);
    // The labels are plain QLabels, so their mouse events are caught in this window's eventFilter
    // instead of in subclasses.
    NameLabel->installEventFilter(this);
    LinkLabel->installEventFilter(this);
    resize(524, 475);
    setformlayout(this, formlayout::dialog);
    CloseButton->setFocus();
}

void TAboutForm::fill(const QImage& picture, const std::string& name, const std::string& hint,
                      const std::string& linktext)
{
    Image->setPixmap(QPixmap::fromImage(picture));
    NameLabel->setText(qt(name));
    NameLabel->setToolTip(qt(hint));
    link = linktext;
    LinkLabel->setText(qt(linktext));
}

void TAboutForm::linkclick() { openwithshell(link); }

void TAboutForm::openprogramfolder() { openwithshell(str(QCoreApplication::applicationDirPath())); }

void TAboutForm::mouseDoubleClickEvent(QMouseEvent* event)
{
    prog.sysinfo();
    QDialog::mouseDoubleClickEvent(event);
}

bool TAboutForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == NameLabel && event->type() == QEvent::MouseButtonDblClick) {
        openprogramfolder();
        // Returning true ends the event here; passed on, the double click could reach the dialog
        // and show the system report as well.
        return true;
    }
    if (watched == LinkLabel && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        linkclick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

TSplashForm::TSplashForm(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), Image(new QLabel(this))
{
    stopwatch.start();
    setFixedSize(500, 400);
    Image->setGeometry(0, 0, 500, 400);
    Image->setScaledContents(true);
    // Uses rect(), so the fixed size must be set before. On a 1920 by 1080 screen at the origin
    // the centre is (959, 539) and the window's own is (249, 199), which puts it at (710, 340).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void showsplashwindow(const std::string& bitmapfile)
{
    // A second call while the splash is up does nothing. This also keeps the override cursor,
    // which Qt stacks, to one entry for the single restore in closesplashwindow.
    if (splashform) return;
    // Held by the smart pointer until the picture is in place, so an exception on the way frees
    // the window and leaves `splashform` null.
    auto form = std::make_unique<TSplashForm>();
    form->Image->setPixmap(QPixmap::fromImage(splashpicture(bitmapfile)));
    QGuiApplication::setOverrideCursor(Qt::BlankCursor);
    splashform = form.release();
    splashform->show();
    // Paints at once, since no event loop need be running yet to deliver the paint that show()
    // asks for.
    splashform->repaint();
}

void closesplashwindow()
{
    if (!splashform) return;
    // The splash stays long enough to be read; events wait, as start-up does not run yet.
    const double left = 0.5 - splashform->seconds();
    // A splash shown for 0.2 s leaves 0.3, so the thread sleeps 0.301 s; one that has been up for
    // 0.5 s or longer closes without a wait.
    if (left > 0) std::this_thread::sleep_for(std::chrono::duration<double>(left + 0.001));
    // The global is cleared before the window is destroyed, so nothing run by the destructor finds
    // a half-dead splash, and another call to this function returns at the top.
    delete std::exchange(splashform, nullptr);
    QGuiApplication::restoreOverrideCursor();
}

void showaboutbox(const std::string& namever, const std::string& programpath, const std::string& link,
                  const std::string& bitmapfile)
{
    try {
        TAboutForm form(mainwindow());
        form.fill(splashpicture(bitmapfile), namever, programpath, link);
        form.exec();
    } catch (const std::exception&) {
        // The about box is a courtesy: a failure to show it leaves the user where he was.
    }
}

// --- Folder browser

QFileDialog* TFolderDialog::makedialog(QWidget* parent) const
{
    auto* dialog = new QFileDialog(parent, qt(Title));
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    if (!Folder.empty()) {
        const QFileInfo folder(qt(Folder));
        // Opens the parent folder with the wanted one selected in it: for /data/runs/may the
        // browser shows /data/runs and selects "may".
        dialog->setDirectory(folder.absolutePath());
        dialog->selectFile(folder.fileName());
    }
    return dialog;
}

bool TFolderDialog::execute()
{
    // The dialog has the main window as parent but is freed here at the end of each call;
    // otherwise one would pile up there for every use.
    const std::unique_ptr<QFileDialog> dialog(makedialog(mainwindow()));
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return false;
    Folder = str(dialog->selectedFiles().constFirst());
    return true;
}
