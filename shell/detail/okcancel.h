// shell/detail/okcancel.h: the OK and Cancel buttons of a dialog, with their standard roles, at
// the right of its button row, and the dialog's layout.
#pragma once

#include "toolkit/formlayout.h"

#include <QBoxLayout>
#include <QPushButton>

namespace detail {

inline void addokcancel(QWidget* dialog, QBoxLayout* row, QPushButton*& ok, QPushButton*& cancel)
{
    ok = new QPushButton(dialog);
    setstandardbutton(ok, buttonrole::ok);
    cancel = new QPushButton(dialog);
    setstandardbutton(cancel, buttonrole::cancel);
    row->addWidget(ok);
    row->addWidget(cancel);
}

// A dialog's own size (the frame's window size is not a dialog's), centred on the main window
// with a fixed border.
inline void dialoglayout(QWidget* form, int width, int height)
{
    form->setMinimumSize(0, 0);
    form->resize(width, height);
    setformlayout(form, formlayout::dialog);
}

}  // namespace detail
