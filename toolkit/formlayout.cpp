#include "toolkit/formlayout.h"

#include "numerics/errors.h"
#include "toolkit/widgets.h"
#include "toolkit/dialogs.h"
#include "toolkit/progressform.h"
#include "toolkit/stringgrid.h"
#include "toolkit/uiservices.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <unordered_map>


namespace {

struct StandardButton {
    const char* caption;
    const char* hint;
};

const StandardButton standardbuttons[] = {
    {"OK", "Accept and close the window"},
    {"Cancel", "Discard and close the window"},
    {"Close", "Close the window"},
    {"Print ...", "Open print dialog"},
    {nullptr, "Select a foreign character, like \u00f4, and copy it to the clipboard"},
    {"Details", "Toggle between showing more and less information and controls"},
    {"v More", "Show more information and controls"},
    {"^ Less", "Show less information and controls"},
};

void centre(QWidget* form)
{
    const QWidget* main = mainwindow();
    QRect area;
    if (main && main != form)
        area = main->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid()) form->move(area.center() - form->rect().center());
}

// Places its window inside the screen each time it is shown: once the window is made and has the
// size it shows.
class PlaceOnShow : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !event->spontaneous() && watched == parent())
            placeinsidescreen(static_cast<QWidget*>(watched));
        return false;
    }
};

void placeonshow(QWidget* form)
{
    if (form->findChild<PlaceOnShow*>(QString(), Qt::FindDirectChildrenOnly) == nullptr)
        form->installEventFilter(new PlaceOnShow(form));
}

// The frame of the simplest window managers (twm): a title bar of 23 pixels, and a border of 2
// around it and the window.
const QMargins frameallowance(2, 27, 2, 2);

QMargins framemargins(const QWidget* form)
{
    const QRect frame = form->frameGeometry();
    const QRect inner = form->geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

QMargins larger(const QMargins& a, const QMargins& b)
{
    return {std::max(a.left(), b.left()), std::max(a.top(), b.top()), std::max(a.right(), b.right()),
            std::max(a.bottom(), b.bottom())};
}

const char* const roleproperty = "kavlabuttonrole";
// The program's main window is a form like any other: it is known by this mark.
const char* const mainwindowproperty = "kavlamainwindow";

// The main window is placed by its frame before it is made (setformlayout), which window
// managers honour, and a maximized window is placed by the window manager; both are moved only
// where they lie outside the screen.
bool placedbyframe(const QWidget* form)
{
    return form->property(mainwindowproperty).toBool() ||
           (form->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
}

// Qt knows a window's frame only once a window manager has framed it, after the window is
// placed: placed by its inside alone, a window at the top of the screen gets its title bar above
// the screen, where nothing can reach it to move the window. So the frame of any other window is
// taken as at least that of the simplest window managers, and at least that of the main window,
// which the same window manager framed; without a window manager a window at the edge gives up
// that strip.
QMargins expectedframe(const QWidget* form)
{
    QMargins border = framemargins(form);
    if (placedbyframe(form)) return border;
    border = larger(border, frameallowance);
    if (const QWidget* main = mainwindow(); main != nullptr && main != form)
        border = larger(border, framemargins(main));
    return border;
}

}  // namespace

QSize screenroom(const QWidget* form)
{
    const QScreen* screen = form->screen();
    if (screen == nullptr) return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    return screen->availableGeometry().size().shrunkBy(expectedframe(form));
}

void placeinsidescreen(QWidget* form)
{
    const QScreen* screen = form->screen();
    if (screen == nullptr) return;
    const QRect area = screen->availableGeometry();
    const QMargins border = expectedframe(form);
    const QSize fitting = form->size().boundedTo(screenroom(form));
    if (fitting != form->size()) form->setMinimumSize(form->minimumSize().boundedTo(fitting));
    QRect placed = QRect(form->geometry().topLeft(), fitting).marginsAdded(border);
    placed.moveRight(std::min(placed.right(), area.right()));
    placed.moveBottom(std::min(placed.bottom(), area.bottom()));
    placed.moveLeft(std::max(placed.left(), area.left()));
    placed.moveTop(std::max(placed.top(), area.top()));
    const QRect inside = placed.marginsRemoved(border);
    if (!placedbyframe(form)) {
        // The inside is placed, also where it stays: a position given to a window before it is
        // made is taken by the window manager as its frame's, which would put the frame lower
        // than reserved.
        form->setGeometry(inside);
    } else if (inside != form->geometry()) {
        // Without a window manager nothing maximizes a window, and with one its normal place is
        // where it returns to.
        form->resize(inside.size());
        form->move(form->pos() + inside.topLeft() - form->geometry().topLeft());
    }
}

namespace {

// Under X, Qt's idea of the window that has the keyboard goes astray when a window closes: a
// window manager that follows the pointer, or none at all, gives the focus back to no window, or
// gives it back while a progress window is up, which Qt then hands it on to and loses it with.
// The keys still reach the window under the pointer and its arrow keys work, but Qt sees no
// active window and fires none of its shortcuts; asking the window system for the focus changes
// nothing where the focus already is. So a window that closes hands the keyboard back in Qt's
// own books too, and a key that reaches a window while Qt sees none active makes that window
// the active one.
class KeyboardReturn : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            if (QApplication::activeWindow() == nullptr && returnsfocus(widget->window())) activate(widget->window());
            break;
        case QEvent::Show:
            if (returnsfocus(widget)) m_openers[widget] = opener(widget);
            break;
        case QEvent::Hide:
            if (returnsfocus(widget)) handback(widget);
            break;
        default: break;
        }
        return false;
    }

private:
    static bool returnsfocus(const QWidget* widget)
    {
        const Qt::WindowType type = widget->windowType();
        return widget->isWindow() && (type == Qt::Window || type == Qt::Dialog || type == Qt::Tool);
    }

    // The window that was active when `shown` came up. Qt sees none active while a task's
    // progress window has just closed and the keyboard's return from it is still pending: a
    // window that opens after the work of its opener (the item manager fills its table, an
    // analysis solves) comes up in that moment, and its opener is then the window it belongs
    // to, else the main window.
    static QWidget* opener(const QWidget* shown)
    {
        QWidget* active = QApplication::activeWindow();
        if (active == nullptr) active = shown->parentWidget() != nullptr ? shown->parentWidget()->window() : mainwindow();
        return active != shown ? active : nullptr;
    }

    // Only a window the keys may reach: the modal window on top, or any while none is up.
    static void activate(QWidget* window)
    {
        const QWidget* modal = QApplication::activeModalWidget();
        if (!window->isVisible() || (modal != nullptr && modal != window)) return;
        window->activateWindow();
        QApplication::setActiveWindow(window);
    }

    void handback(QWidget* closed)
    {
        const auto found = m_openers.find(closed);
        if (found == m_openers.end()) return;
        const QPointer<QWidget> opener = found->second;
        m_openers.erase(found);
        // The user works in another program: the keyboard stays there.
        if (QGuiApplication::applicationState() != Qt::ApplicationActive) return;
        // Once the command that closed the window has ended, and only when nothing took the
        // keyboard meanwhile (another dialog, the window system).
        QTimer::singleShot(0, this, [opener] {
            if (QApplication::activeWindow() != nullptr) return;
            QWidget* target = QApplication::activeModalWidget();
            if (target == nullptr) target = opener;
            if (target != nullptr) activate(target);
        });
    }

    // The window that was active when each open window came up.
    std::unordered_map<const QWidget*, QPointer<QWidget>> m_openers;
};

}  // namespace

namespace {

// Under X an Alt+key that matches no access key of the window reaches the control in focus as the
// key's character, and a field takes it as typed: "0.8" became "0.8m" and OK greyed with no word
// why. On the platform the program comes from such a key only beeps; so it does here, for every
// control, so that no field, grid or list takes it as typed.
class AccessKeyGuard : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (!typedwithalt(key->modifiers(), key->text())) return false;
        // An open menu picks its entries by their letters, with Alt as without.
        if (qobject_cast<QMenu*>(watched) != nullptr || qobject_cast<QMenuBar*>(watched) != nullptr) return false;
        ui().beep();
        return true;
    }
};

}  // namespace

bool typedwithalt(Qt::KeyboardModifiers modifiers, const QString& text)
{
    if (!modifiers.testFlag(Qt::AltModifier) || modifiers.testFlag(Qt::ControlModifier)) return false;
    return !text.isEmpty() && text.at(0).isPrint();
}

void installaccesskeyguard()
{
    static const bool installed = [] {
        qApp->installEventFilter(new AccessKeyGuard(qApp));
        return true;
    }();
    (void)installed;
}

void installkeyboardreturn()
{
    static const bool installed = [] {
        qApp->installEventFilter(new KeyboardReturn(qApp));
        return true;
    }();
    (void)installed;
}

QWidget* mainwindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if ((qobject_cast<QMainWindow*>(w) || w->property(mainwindowproperty).toBool()) && w->isVisible()) return w;
    return nullptr;
}

QWidget* ownerwindow()
{
    QWidget* window = QApplication::activeModalWidget();
    if (window == nullptr) window = QApplication::activeWindow();
    // A task's progress window goes when the task ends: what is asked under it belongs to the
    // window the task runs from. A menu asks nothing: its window does.
    if (const auto* progress = qobject_cast<const TProgressForm*>(window))
        window = progress->taskwindow();
    else if (window != nullptr && window->windowType() == Qt::Popup)
        window = window->parentWidget() != nullptr ? window->parentWidget()->window() : nullptr;
    return window != nullptr ? window : mainwindow();
}

int captionwidth(const QWidget* form)
{
    // Title bars set their text larger than the window's, in bold, and hold buttons at both ends.
    QFont title = form->font();
    title.setBold(true);
    title.setPointSizeF(title.pointSizeF() * 1.25);
    const int needed = QFontMetrics(title).horizontalAdvance(form->windowTitle()) + 96;
    return std::min(needed, screenroom(form).width());
}

void growtolayout(QWidget* form)
{
    QLayout* layout = form->layout();
    if (layout == nullptr) return;
    layout->activate();
    QSize grown = form->size().expandedTo(layout->totalMinimumSize());
    grown.setWidth(std::max(grown.width(), captionwidth(form)));
    if (grown == form->size()) return;
    if (form->minimumSize() == form->maximumSize())
        form->setFixedSize(grown);   // a dialog's fixed size would hold it back
    else
        form->resize(grown);
}

void setformlayout(QWidget* form, int kind)
{
    installaccesskeyguard();
    switch (kind) {
    case formlayout::mainsize:
        form->setProperty(mainwindowproperty, true);
        form->setMinimumSize(form->size());
        // Where the window stands when nothing maximizes it (no window manager), and where it
        // returns to from maximized: the top left of the available area, not where the
        // platform would put a window as wide as the screen.
        if (const QScreen* screen = QGuiApplication::primaryScreen()) form->move(screen->availableGeometry().topLeft());
        form->setWindowState(form->windowState() | Qt::WindowMaximized);
        break;
    case formlayout::child:
        form->setMinimumSize(form->size());
        // A window that belongs to another is a dialog to the window system, which then knows
        // whose it is (the transient-for hint) and keeps it in front of that window; as a plain
        // window it falls behind the main window when that one is raised, for instance while
        // it has a dialog of its own open.
        form->setWindowFlags((form->parentWidget() != nullptr ? Qt::Dialog : Qt::Window) | Qt::WindowTitleHint |
                             Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
        centre(form);
        placeonshow(form);
        break;
    case formlayout::dialog:
        form->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                             Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
        // Fonts here may be larger than the size was made for: never cut the content.
        form->setFixedSize(form->size().expandedTo(form->sizeHint()));
        centre(form);
        placeonshow(form);
        break;
    default:
        throw EInvalidArgument();
    }
}

void setstandardbutton(QPushButton* button, int role)
{
    if (role < 0 || role > 7) throw EInvalidArgument();
    const StandardButton& b = standardbuttons[role];
    button->setText(qt(b.caption ? std::string(b.caption) : foreigncharcaption(true)));
    button->setToolTip(qt(b.hint));
    button->setAutoDefault(false);
    button->setDefault(role == buttonrole::ok);
    // One connection per button that acts on the role of the moment, so a button may get a
    // new role and the window's own handlers stay connected.
    const bool connected = button->property(roleproperty).isValid();
    button->setProperty(roleproperty, role);
    if (connected) return;
    QObject::connect(button, &QPushButton::clicked, button, [button] {
        QDialog* dialog = qobject_cast<QDialog*>(button->window());
        switch (button->property(roleproperty).toInt()) {
        case buttonrole::ok:
            if (dialog) dialog->accept();
            break;
        case buttonrole::cancel:
        case buttonrole::close:
            if (dialog) dialog->reject();
            break;
        case buttonrole::foreignchar:
            foreigncharclick();
            break;
        default:
            break;
        }
    });
}

void setlinklabel(QLabel* label, bool plain)
{
    if (plain) return;
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    label->setCursor(Qt::PointingHandCursor);
    label->setToolTip("Open link in default browser");
}

void setedithint(QLineEdit* edit, bool off)
{
    edit->setToolTip(off ? QString() : edit->text());
}

void formatgrid(StringGrid* grid, int flags)
{
    const QFontMetrics metrics(grid->font());
    // A cell draws its text inside the margins of the item delegate; the text must fit
    // between them.
    const int margins = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
    formatgrid(grid->griddata(), flags, [&metrics, margins](const std::string& text) {
        return metrics.horizontalAdvance(qt(text)) + margins;
    });
    grid->refresh();
}

void sortgrid(StringGrid* grid, int index, int flags)
{
    sortgrid(grid->griddata(), index, flags);
    grid->refresh();
}

bool findingrid(StringGrid* grid, const std::string& text, int flags)
{
    const bool found = findingrid(grid->griddata(), text, flags);
    if (found) {
        grid->refresh();
        grid->selectcurrent();
    }
    return found;
}

void copymemotoclipboard(QPlainTextEdit* memo) { copytexttoclipboard(str(memo->toPlainText())); }

void pasteclipboardintomemo(QPlainTextEdit* memo)
{
    if (!clipboardhastext()) return;
    QString text = qt(ui().clipboardtext());
    text.replace("\r\n", "\n").replace('\r', '\n');  // a line ends as the memo ends it
    memo->setPlainText(text);
}

int statuspanelatmouse(QStatusBar* bar)
{
    const QWidget* window = bar->window();
    const int top = bar->mapTo(window, QPoint(0, 0)).y();
    const bool alongedge = top == 0 || top + bar->height() == window->height();
    // The panels are the bar's widgets from left to right; each reaches to the next.
    std::vector<int> rights;
    for (const QWidget* panel : bar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (panel->isVisible() && !panel->isWindow() && panel->inherits("QLabel"))
            rights.push_back(panel->geometry().right() + 1);
    std::sort(rights.begin(), rights.end());
    std::vector<int> widths;
    for (std::size_t i = 0; i < rights.size(); ++i) widths.push_back(rights[i] - (i ? rights[i - 1] : 0));
    const QPoint pos = bar->mapFromGlobal(QCursor::pos());
    return statuspanelat(pos.x(), pos.y(), bar->height(), alongedge, widths);
}
