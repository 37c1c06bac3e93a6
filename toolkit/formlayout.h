// toolkit/formlayout.h: the routines that give every window the same look and behaviour:
// the three window layouts, the standard buttons, link labels, edit hints, and the grid
// routines applied to a grid widget.
#pragma once

#include <QSize>
#include <QString>
#include <Qt>

#include <string>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QWidget;
class StringGrid;

// Layout kinds of setformlayout.
namespace formlayout {
inline constexpr int mainsize = 0;  // minimum = current size, maximized, sizable
inline constexpr int child = 1;     // minimum = current size, centred on the main window, sizable
inline constexpr int dialog = 2;    // centred on the main window, fixed border
}  // namespace formlayout

// Roles of setstandardbutton.
namespace buttonrole {
inline constexpr int ok = 0;
inline constexpr int cancel = 1;
inline constexpr int close = 2;
inline constexpr int print = 3;
inline constexpr int foreignchar = 4;
inline constexpr int details = 5;
inline constexpr int more = 6;
inline constexpr int less = 7;
}  // namespace buttonrole

void setformlayout(QWidget* form, int kind);
// Caption, hint and behaviour of a role: OK accepts the button's dialog (default button),
// Cancel and Close reject it (Escape), the foreign-character role picks a character and
// copies it to the clipboard. Raises EInvalidArgument for a role outside 0..7.
void setstandardbutton(QPushButton* button, int role);
// Unless plain: underlined, hand cursor, hint "Open link in default browser".
void setlinklabel(QLabel* label, bool plain);
// off: no hint; else the hint is the edit box's current text (long texts can be read).
void setedithint(QLineEdit* edit, bool off);

// Moves a window, and shrinks it where it is larger, so that it lies whole inside the available
// area of its screen with the frame a window manager gives it, also before the window is framed
// (its title bar must stay where the user can reach it): without a window manager nothing else
// keeps it there.
void placeinsidescreen(QWidget* form);
// The largest size of a window that lies whole inside the available area of its screen with that
// frame.
QSize screenroom(const QWidget* form);

// Once installed (the window frame installs it), a window that closes hands the keyboard back to
// the window that opened it: the modal window still up, else the window that was active when
// the closed one came up (when Qt saw none active then, the window it belongs to); and a key
// that reaches a window while Qt sees no window active makes that window the active one, so
// that its shortcuts fire.
void installkeyboardreturn();

// Once installed (setformlayout installs it), an Alt+key that is no access key of the window
// types nothing into the control in focus and beeps.
void installaccesskeyguard();
// Whether a key typed reaches a control as an Alt+key: Alt held, without Ctrl (Ctrl+Alt is AltGr
// where keyboards type characters with it), and a character to type.
bool typedwithalt(Qt::KeyboardModifiers modifiers, const QString& text);

// The window the program's windows are centred on: the first visible main window, else
// none (centred on the screen).
QWidget* mainwindow();
// The window a dialog opened now belongs to: the modal window on top, else the active window,
// else the main window; under a task's progress window, the window the task runs from. A dialog
// that belongs to it stays above it, gives the keyboard back to it, and F1 in it opens its page.
QWidget* ownerwindow();

// The width at which the title bar a window manager draws shows the window's caption whole, no
// wider than the screen allows.
int captionwidth(const QWidget* form);

// Makes a window at least as large as its layout needs, for what it shows now, and as wide as its
// caption: a window's least size is the one it was made with, which the controls that its
// details show can outgrow. A window of fixed size keeps a fixed size.
void growtolayout(QWidget* form);

// The grid routines of toolkit/griddata.h on a grid widget, measured in its font.
void formatgrid(StringGrid* grid, int flags);
void sortgrid(StringGrid* grid, int index, int flags);
bool findingrid(StringGrid* grid, const std::string& text, int flags);

// The whole text of a memo to the clipboard.
void copymemotoclipboard(QPlainTextEdit* memo);
// When the clipboard holds text, the memo's lines become the clipboard's lines.
void pasteclipboardintomemo(QPlainTextEdit* memo);

// The panel of a status bar under the mouse (its labels, left to right), -1 outside.
int statuspanelatmouse(QStatusBar* bar);
