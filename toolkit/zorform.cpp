/*
 * Builds the common dialog window: a body layout above a button row, with buttons and pages made
 * on demand and kept in members. Clicks, page changes and double clicks on a grid pass through
 * guarded before they reach the virtual methods a window overrides, FormClick above all. Showing
 * the window runs FormShow first and fitscreen second, so that its size follows the refreshed
 * content. Printing runs through printwith, which calls the given writer back once the output
 * dialog is accepted.
 */
#include "toolkit/zorform.h"

#include "toolkit/formlayout.h"
#include "toolkit/help.h"
#include "toolkit/outputform.h"
#include "toolkit/progress.h"
#include "toolkit/stringgrid.h"
#include "toolkit/uiservices.h"
#include "toolkit/widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

// Empty until something assigns it; printwith tests it first, since calling an empty std::function
// throws.
std::function<PrintMemory()> printmemory;

namespace {

// Marks a control already wired to the refresh, so that a second call adds no second refresh.
const char* const refreshproperty = "kavlarefreshes";

}  // namespace

TZorForm::TZorForm(QWidget* parent, const std::string& caption)
    : QDialog(parent), m_body(new QVBoxLayout), m_buttons(new QHBoxLayout)
{
    setWindowTitle(qt(caption.empty() ? formcaption("Form") : caption));
    auto* layout = new QVBoxLayout(this);
    // Stretch 1 gives the body all spare height, while the button row keeps its own.
    layout->addLayout(m_body, 1);
    layout->addLayout(m_buttons);
    m_buttons->addStretch(1);
    resize(424, 475);
    setformlayout(this, formlayout::child);
    installhelpkey();
    installkeyboardreturn();
}

QPushButton* TZorForm::closebutton()
{
    if (CloseButton == nullptr) {
        CloseButton = new QPushButton(this);
        setstandardbutton(CloseButton, buttonrole::close);   // the role closes the window
        // Return calculates where the window calculates, else closes it.
        CloseButton->setDefault(CalculateButton == nullptr);
        CloseButton->setFocus();
    }
    return CloseButton;
}

// Unlike the other button makers this one keeps no pointer: a second call would add a second pair
// to the row.
std::pair<QPushButton*, QPushButton*> TZorForm::okandcancelbuttons()
{
    auto* ok = new QPushButton(this);
    setstandardbutton(ok, buttonrole::ok);
    auto* cancel = new QPushButton(this);
    setstandardbutton(cancel, buttonrole::cancel);
    buttonrow()->addWidget(ok);
    buttonrow()->addWidget(cancel);
    return {ok, cancel};
}

std::pair<QPushButton*, QPushButton*> TZorForm::runandclosebuttons(std::function<void()> run)
{
    const auto [ok, cancel] = okandcancelbuttons();
    // Cuts the click connections whose receiver is the button itself, so this holds only as long
    // as setstandardbutton connects the role's closing that way.
    disconnect(ok, &QPushButton::clicked, ok, nullptr);
    connect(ok, &QPushButton::clicked, this, [this, run = std::move(run)] {
        // Cleared first, so that a keepopen() called outside this run does not count. When the run
        // calls it, the exchange below reads true, skips accept and leaves the flag false for the
        // next OK.
        m_keepopen = false;
        guarded(run);
        if (!std::exchange(m_keepopen, false)) accept();
    });
    return {ok, cancel};
}

QPushButton* TZorForm::printbutton()
{
    if (PrintButton == nullptr) {
        PrintButton = new QPushButton(this);
        setstandardbutton(PrintButton, buttonrole::print);
        onclick(PrintButton, [this] { PrintButtonClick(); });
    }
    return PrintButton;
}

QPushButton* TZorForm::detailsbutton(bool& details)
{
    // Keeps the address, not the value: the flag must live as long as the window can use it. A
    // later call points the existing button at another flag.
    m_details = &details;
    if (DetailsButton == nullptr) {
        DetailsButton = new QPushButton(this);
        setstandardbutton(DetailsButton, buttonrole::details);
        onclick(DetailsButton, [this] { DetailsButtonClick(); });
    }
    return DetailsButton;
}

QPushButton* TZorForm::calculatebutton(const std::string& hint)
{
    if (CalculateButton == nullptr) {
        CalculateButton = button("Calculate", hint);
        CalculateButton->setParent(this);
        // In the window, so that it takes the default from a Close made before it.
        CalculateButton->setDefault(true);
        onclick(CalculateButton, [this] { CalculateButtonClick(); });
    }
    return CalculateButton;
}

bool TZorForm::showdetails()
{
    // Without a flag from detailsbutton the answer is false.
    const bool details = m_details != nullptr && *m_details;
    if (DetailsButton != nullptr) setstandardbutton(DetailsButton, details ? buttonrole::less : buttonrole::more);
    return details;
}

void TZorForm::DetailsButtonClick()
{
    // Flipped before the refresh, so that FormClick already builds the window for the new state.
    if (m_details != nullptr) *m_details = !*m_details;
    FormClick();
    // A hidden window is skipped here because showEvent fits it when it opens.
    if (isVisible()) fitscreen();
}

void TZorForm::fitscreen()
{
    growtolayout(this);
    const QSize least = layout()->totalMinimumSize();
    const QSize room = screenroom(this);
    // Happens at most once: with a minimum height of 1200 on a screen with room for 1000 the body
    // is wrapped, and it stays wrapped when later content is smaller.
    if (m_scroll == nullptr && (least.width() > room.width() || least.height() > room.height())) {
        // The body moves into a scroll area: its controls keep their places in it.
        auto* outer = static_cast<QVBoxLayout*>(layout());
        // Qt refuses to set a layout on a widget while the layout has another parent, so the body
        // leaves the outer layout first. setLayout then makes its controls children of the new
        // content widget.
        outer->removeItem(m_body);
        m_body->setParent(nullptr);
        auto* content = new QWidget;
        content->setLayout(m_body);
        m_scroll = new QScrollArea;
        m_scroll->setWidgetResizable(true);
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setWidget(content);
        // Index 0 puts the scroll area where the body was, above the button row, which stays
        // outside the scrolling part.
        outer->insertWidget(0, m_scroll, 1);
        m_scroll->show();
    }
    placeinsidescreen(this);
}

void TZorForm::guarded(const std::function<void()>& handler)
{
    // Takes only what derives from std::exception; anything else passes on to the caller.
    try {
        handler();
    } catch (const std::exception& e) {
        ui().message(MessageKind::error, e.what());
    }
}

QWidget* TZorForm::addpage(const std::string& caption)
{
    if (PageControl == nullptr) {
        PageControl = new QTabWidget(this);
        m_body->addWidget(PageControl, 1);
        connect(PageControl, &QTabWidget::currentChanged, this, [this] { guarded([this] { FormClick(); }); });
    }
    auto* page = new QWidget;
    const QSignalBlocker quiet(PageControl);   // the window is still being built
    PageControl->addTab(page, qt(caption));
    return page;
}

QWidget* TZorForm::activepage() const { return PageControl != nullptr ? PageControl->currentWidget() : nullptr; }

void TZorForm::showpage(QWidget* page)
{
    // A page that is not in the control, or no control at all, gives -1 and the call does nothing.
    const int index = PageControl != nullptr ? PageControl->indexOf(page) : -1;
    if (index < 0) return;
    const QSignalBlocker quiet(PageControl);
    PageControl->setTabVisible(index, true);
    PageControl->setCurrentIndex(index);
}

bool TZorForm::pagevisible(const QWidget* page) const
{
    const int index = PageControl != nullptr ? PageControl->indexOf(page) : -1;
    return index >= 0 && PageControl->isTabVisible(index);
}

void TZorForm::setpagevisible(QWidget* page, bool visible)
{
    const int index = PageControl != nullptr ? PageControl->indexOf(page) : -1;
    if (index < 0) return;
    // Hiding the current tab can make another one current. With the signal held back, FormClick
    // may hide pages without being started again from inside itself.
    const QSignalBlocker quiet(PageControl);
    PageControl->setTabVisible(index, visible);
}

void TZorForm::refreshonchange(QWidget* page, std::initializer_list<QWidget*> except)
{
    // Tests and marks in one step, so a control is connected once however often the page is handed
    // over. An excepted control is not marked, and a later call can still wire it.
    const auto wire = [this, except](QWidget* control) {
        if (std::find(except.begin(), except.end(), control) != except.end()) return false;
        if (control->property(refreshproperty).isValid()) return false;
        control->setProperty(refreshproperty, true);
        return true;
    };
    const auto refresh = [this] { guarded([this] { FormClick(); }); };
    // findChildren looks through all nested widgets, but sees only those that exist now; controls
    // added later need another call. The signals used here, clicked and activated, come from the
    // user and not from setChecked or setCurrentIndex, so FormClick can set these controls without
    // a loop.
    for (QCheckBox* box : page->findChildren<QCheckBox*>())
        if (wire(box)) connect(box, &QCheckBox::clicked, this, refresh);
    for (QRadioButton* radio : page->findChildren<QRadioButton*>())
        if (wire(radio)) connect(radio, &QRadioButton::clicked, this, refresh);
    for (QComboBox* box : page->findChildren<QComboBox*>())
        if (wire(box)) connect(box, &QComboBox::activated, this, refresh);
}

void TZorForm::onclick(QAbstractButton* button, std::function<void()> handler)
{
    // With the window as context the connection ends when the window is destroyed. A second call
    // for the same button adds a handler and replaces none.
    connect(button, &QAbstractButton::clicked, this,
            [this, handler = std::move(handler)] { guarded(handler); });
}

void TZorForm::connectgrid(StringGrid* grid)
{
    connect(grid->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this, [this, grid](int section) {
        // The view does not count the fixed column, griddoubleclick does: section 0 is column 1
        // when the vertical header shows, and column 0 when it is hidden.
        const int col = section + (grid->verticalHeader()->isHidden() ? 0 : 1);
        guarded([=, this] { griddoubleclick(grid, col, 0); });
    });
    connect(grid, &QAbstractItemView::doubleClicked, this, [this, grid](const QModelIndex& index) {
        const int col = index.column() + (grid->verticalHeader()->isHidden() ? 0 : 1);
        const int row = index.row() + (grid->horizontalHeader()->isHidden() ? 0 : 1);
        guarded([=, this] { griddoubleclick(grid, col, row); });
    });
    // The fixed top-left cell is drawn by a label of the grid's own.
    if (auto* corner = grid->findChild<QLabel*>()) {
        corner->installEventFilter(
            new DoubleClickFilter(corner, [this, grid] { guarded([=, this] { griddoubleclick(grid, 0, 0); }); }));
    }
}

void TZorForm::printwith(const std::function<void(TOutputForm&)>& write, std::uint8_t style)
{
    // The pointers are read before the dialog opens and written after it closes, so their targets
    // must outlive it.
    const PrintMemory memory = printmemory ? printmemory() : PrintMemory{};
    TOutputForm form(this, style);
    if (memory.filename != nullptr) form.filename = *memory.filename;
    if (memory.append != nullptr) form.append = *memory.append;
    // Cancel leaves here, before the remembered name and append choice are touched.
    if (form.exec() != QDialog::Accepted) return;
    if (memory.filename != nullptr) *memory.filename = form.filename;
    if (memory.append != nullptr) *memory.append = form.append;
    if (write) write(form);
}

namespace {

void writeheading(TOutputForm& form, const std::vector<std::string>& heading)
{
    for (const std::string& line : heading) form.writeline(line);
}

}  // namespace

void TZorForm::printgrid(const std::vector<std::string>& heading, const StringGrid* grid)
{
    // Capturing by reference is enough, because printwith calls the writer before it returns.
    printwith([&](TOutputForm& form) {
        writeheading(form, heading);
        form.writegrid(grid->wholetable());
        form.enditem();
    });
}

void TZorForm::printmemo(const std::vector<std::string>& heading, const QPlainTextEdit* memo)
{
    printwith([&](TOutputForm& form) {
        writeheading(form, heading);
        form.writememo(memolines(memo));
        form.enditem();
    });
}

void TZorForm::printtable(const std::vector<std::string>& heading, const GridData& table)
{
    printwith([&](TOutputForm& form) {
        writeheading(form, heading);
        form.writegrid(table);
        form.enditem();
    });
}

void TZorForm::inprogress(const std::string& message, const std::function<void()>& work)
{
    const BusyCursor busy;
    ProgressTask task(message);
    work();
    // Reached only when the work returns; an exception skips it, and the destructors of the task
    // and the cursor still run.
    task.finish();
}

QImage TZorForm::screenshot()
{
    if (!isVisible()) {
        // The attribute lets show() run the normal show event, with refresh and sizing, without
        // putting a window on the screen. The window stays in that state afterwards.
        setAttribute(Qt::WA_DontShowOnScreen, true);
        show();
    }
    QApplication::processEvents();
    return grab().toImage();
}

void TZorForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored; they must not run FormShow again.
    if (event->spontaneous()) return;
    guarded([this] { FormShow(); });
    // After the refresh, which may have grown the window.
    fitscreen();
    // A window that opens comes up in front, also over the window a task's progress window
    // handed the keyboard back to while this one was being made (without a window manager
    // nothing else puts it there).
    QTimer::singleShot(0, this, [this] {
        if (isVisible()) raise();
    });
}

void TZorForm::mouseReleaseEvent(QMouseEvent* event)
{
    QDialog::mouseReleaseEvent(event);
    // Qt passes a release that a child such as a label ignores up to the window, so the position
    // is checked for a child as well.
    if (m_clickrefreshes && event->button() == Qt::LeftButton && childAt(event->position().toPoint()) == nullptr)
        guarded([this] { FormClick(); });
}
