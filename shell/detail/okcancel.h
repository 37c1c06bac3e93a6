// shell/detail/okcancel.h: the OK and Cancel buttons of a dialog, with their standard roles, at
// the right of its button row.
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

}  // namespace detail
