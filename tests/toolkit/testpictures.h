// tests/toolkit/testpictures.h: where a test puts a picture for a person to look at: one folder
// under the system's temporary folder, never the checkout or the build folder (the working
// folder of a test is the build folder). A picture is no check: a test asserts what it shows.
#pragma once

#include <QDir>
#include <QString>

#include <string>

// <temp>/kavla-test-pictures/<name>, the folder made when first asked for.
inline QString testpicture(const std::string& name)
{
    const QString folder = QDir::tempPath() + "/kavla-test-pictures";
    QDir().mkpath(folder);
    return folder + "/" + QString::fromStdString(name);
}

// What a picture of a window would be looked at for, as checks.
#include "toolkit/stringgrid.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLocale>
#include <QWidget>

#include <gtest/gtest.h>

// Every control the user can see lies whole inside its window: none is cut off at an edge. What
// a scroll area holds is reached by scrolling.
inline void expectinsidewindow(QWidget& window)
{
    const QRect inside(QPoint(0, 0), window.size());
    const auto scrolled = [&window](const QWidget* child) {
        for (const QWidget* w = child->parentWidget(); w != nullptr && w != &window; w = w->parentWidget()) {
            const auto* area = qobject_cast<const QAbstractScrollArea*>(w->parentWidget());
            if (area != nullptr && area->viewport() == w) return true;
        }
        return false;
    };
    for (const QWidget* child : window.findChildren<QWidget*>()) {
        if (!child->isVisibleTo(&window) || child->isWindow() || scrolled(child)) continue;
        const QRect area(child->mapTo(&window, QPoint(0, 0)), child->size());
        EXPECT_TRUE(inside.contains(area)) << child->metaObject()->className() << " "
                                          << child->objectName().toStdString() << " at "
                                          << area.x() << "," << area.y() << " " << area.width() << "x"
                                          << area.height() << " outside " << inside.width() << "x"
                                          << inside.height();
    }
}

// A table with data whose labels (column 0) and numbers are drawn whole in their columns.
inline void expectwholetable(const StringGrid* grid)
{
    ASSERT_GT(grid->gridrows(), 1) << "no rows of data";
    const QLocale c(QLocale::C);
    // Column 0 is the row header only where the grid has a fixed column.
    const bool header = !grid->verticalHeader()->isHidden();
    for (int col = 0; col < grid->gridcols(); ++col) {
        const bool label = header && col == 0;
        const int width = label ? grid->verticalHeader()->width() : grid->columnWidth(col - (header ? 1 : 0));
        for (int row = 1; row < grid->gridrows(); ++row) {
            const QString text = QString::fromStdString(grid->celltext(col, row));
            bool number = false;
            c.toDouble(text, &number);
            if (!label && !number) continue;
            const QFontMetrics metrics(label ? grid->verticalHeader()->font() : grid->font());
            EXPECT_LE(metrics.horizontalAdvance(text), width) << text.toStdString();
        }
    }
}

// The window shows at least one table with data, each drawn whole.
inline void expectwholetables(QWidget& window)
{
    int tables = 0;
    for (const StringGrid* grid : window.findChildren<StringGrid*>()) {
        if (!grid->isVisibleTo(&window) || grid->gridrows() < 2) continue;
        ++tables;
        expectwholetable(grid);
    }
    EXPECT_GT(tables, 0) << "no table with data";
}
