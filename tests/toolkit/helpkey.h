// tests/toolkit/helpkey.h: F1 pressed as the user presses it, where the keys go: the open pop-up
// menu, else the control in focus, else the active window itself; and the page the shell was
// asked for.
#pragma once

#include "toolkit/scripteduiservices.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testfiles {

// The file the shell was asked to open by the key, empty when it was asked for none.
inline std::string pressF1(const ScriptedUiServices& user)
{
    QWidget* target = QApplication::activePopupWidget();
    if (target == nullptr) target = QApplication::focusWidget();
    if (target == nullptr) target = QApplication::activeWindow();
    EXPECT_NE(target, nullptr) << "no window has the keyboard";
    if (target == nullptr) return {};
    const std::size_t before = user.texts(ScriptedUiServices::Shown::opened).size();
    QTest::keyClick(target, Qt::Key_F1);
    const std::vector<std::string> opened = user.texts(ScriptedUiServices::Shown::opened);
    return opened.size() > before ? opened.back() : std::string();
}

}  // namespace testfiles
