// toolkit/help.h: help for the window in front. Windows, their pages, menu items and buttons
// carry a help context; F1 opens the manual's page of the highlighted entry of an open menu
// (its context, else its caption: toolkit/programfiles.h), else of the control in focus, else of
// the page showing in the window's page control, else of the window, else of the window by its
// class, else of the window that opened it, else the contents. A window's own F1 shortcut (the
// main window's "Help topics") comes first.
#pragma once

#include <string>

class QObject;
class QWidget;

void sethelpcontext(QObject* object, int context);
// The context set on the object; 0 for none.
int helpcontext(const QObject* object);

// The page F1 opens in the window.
std::string windowhelptopic(const QWidget* window);
// F1: opens that page through the shell.
void windowhelp(const QWidget* window);
// F1 in every window of the program, also the plain dialogs; the frame of the windows installs
// it with the first window, and once.
void installhelpkey();
