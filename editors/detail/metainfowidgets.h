// editors/detail/metainfowidgets.h: what the meta-information editors build their windows from:
// the labelled boxes laid out from tables (caption, box, field of the view, "SpoldID" hint,
// maximum length, mask), boxes that act as links, and the list grids.
#pragma once

#include "editors/metabinding.h"
#include "toolkit/formlayout.h"
#include "toolkit/stringgrid.h"
#include "toolkit/widgets.h"

#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <span>
#include <string>
#include <utility>

namespace metainfodetail {

inline const char* const lengthproperty = "kavlamaxlength";
inline const char* const maskproperty = "kavlamask";

// One labelled box of a table: the group it stands in, its caption, the form's member that holds
// it, the view field it shows (-1 none), its EcoSpold field number (0 none), the length typing may
// reach (0: no limit of its own) and its EcoSpold mask.
template <class Form>
struct BoxRow {
    int group;
    const char* caption;
    QLineEdit* Form::*edit;
    int field = -1;
    int spoldid = 0;
    int maxlength = 0;
    const char* mask = nullptr;
};

inline QLineEdit* lengthbox(int maxlength)
{
    auto* edit = new QLineEdit;
    if (maxlength > 0) {
        edit->setMaxLength(maxlength);
        edit->setProperty(lengthproperty, maxlength);
    }
    return edit;
}

// Makes the boxes of `group` into `layout`, in the table's order.
template <class Form>
void addboxes(Form* form, QFormLayout* layout, std::span<const BoxRow<Form>> rows, int group)
{
    for (const BoxRow<Form>& row : rows) {
        if (row.group != group) continue;
        QLineEdit* edit = lengthbox(row.maxlength);
        if (row.mask != nullptr) {
            const std::string mask = qtinputmask(row.mask);
            edit->setInputMask(qt(mask));
            edit->setProperty(maskproperty, qt(mask));
        }
        form->*row.edit = edit;
        auto* caption = new QLabel(row.caption);
        caption->setBuddy(edit);
        if (row.spoldid != 0) caption->setToolTip(qt("SpoldID " + std::to_string(row.spoldid)));
        layout->addRow(caption, edit);
    }
}

// A group box holding the boxes of `group`; further rows may follow in its form layout.
template <class Form>
QGroupBox* boxgroup(Form* form, const std::string& title, std::span<const BoxRow<Form>> rows, int group,
                    QFormLayout** layout = nullptr)
{
    auto* box = new QGroupBox(qt(title));
    auto* form_layout = new QFormLayout(box);
    addboxes(form, form_layout, rows, group);
    if (layout != nullptr) *layout = form_layout;
    return box;
}

// A filled text is never cut: the box's length limits typing only. It shows its start, where
// setText would leave a long text scrolled to its end.
inline void filltext(QLineEdit* edit, const std::string& text)
{
    const QString value = qt(text);
    const int limit = edit->property(lengthproperty).toInt();
    edit->setMaxLength(std::max(limit > 0 ? limit : 32767, static_cast<int>(value.size())));
    edit->setText(value);
    edit->setCursorPosition(0);
}

// What a box gives back: a mask edit the user did not touch gives back what it was filled with (a
// mask can reshape a text that does not fit it), an emptied one the empty text.
inline std::string boxtext(const QLineEdit* edit, const std::string& filled)
{
    const QVariant mask = edit->property(maskproperty);
    if (!mask.isValid()) return str(edit->text());
    return edit->isModified() ? maskedvalue(str(edit->text()), str(mask.toString())) : filled;
}

template <class Form, std::size_t N>
void fillboxes(Form* form, std::span<const BoxRow<Form>> rows, const std::array<std::string, N>& texts)
{
    for (const BoxRow<Form>& row : rows)
        if (row.field >= 0) filltext(form->*row.edit, texts[static_cast<std::size_t>(row.field)]);
}

template <class Form, std::size_t N>
void readboxes(const Form* form, std::span<const BoxRow<Form>> rows, std::array<std::string, N>& texts)
{
    for (const BoxRow<Form>& row : rows)
        if (row.field >= 0) {
            std::string& text = texts[static_cast<std::size_t>(row.field)];
            text = boxtext(form->*row.edit, text);
        }
}

inline const char* const linkname = "kavlalinkclick";

// A click on a box that stands as a link; found again by its name (it has no meta-object of its
// own, so a search by type would find every child).
class LinkClick : public QObject {
public:
    LinkClick(QObject* parent, std::function<void()> action) : QObject(parent), m_action(std::move(action))
    {
        setObjectName(linkname);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            m_action();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_action;
};

// Plain font, default cursor, no click, no hint.
inline void clearlink(QLineEdit* edit)
{
    for (QObject* click : edit->findChildren<QObject*>(linkname, Qt::FindDirectChildrenOnly)) {
        edit->removeEventFilter(click);
        delete click;
    }
    QFont font = edit->font();
    font.setUnderline(false);
    edit->setFont(font);
    edit->unsetCursor();
    edit->setToolTip({});
}

// A box that is not empty becomes a link: underlined, hand cursor, hint `target`, a click runs
// `click`. An empty box stays plain.
inline void setlink(QLineEdit* edit, const std::string& target, std::function<void()> click)
{
    clearlink(edit);
    if (edit->text().isEmpty()) return;
    QFont font = edit->font();
    font.setUnderline(true);
    edit->setFont(font);
    edit->setCursor(Qt::PointingHandCursor);
    edit->setToolTip(qt(target));
    edit->installEventFilter(new LinkClick(edit, std::move(click)));
}

// A grid of a list: whole rows selected.
inline StringGrid* listgrid()
{
    auto* grid = new StringGrid;
    grid->griddata().RowSelect = true;
    return grid;
}

// New content for a list grid, its current row kept where the list still reaches.
inline void showgrid(StringGrid* grid, GridData data, int flags)
{
    const int row = grid->griddata().Row;
    data.RowSelect = true;
    data.Row = std::clamp(row, 1, std::max(1, data.RowCount() - 1));
    grid->setData(std::move(data));
    formatgrid(grid, flags);
}

// The current data row, 0 when the grid has none.
inline int currentrow(const StringGrid* grid)
{
    const GridData& data = grid->griddata();
    return data.RowCount() > 1 && data.Row >= 1 && data.Row < data.RowCount() ? data.Row : 0;
}

// A grid with its buttons beside it; a list grid stays low, so that a page holds several.
inline QWidget* gridbuttons(StringGrid* grid, std::initializer_list<QPushButton*> buttons, bool low = true)
{
    auto* panel = new QWidget;
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid, 1, low ? Qt::AlignTop : Qt::Alignment());
    auto* column = new QVBoxLayout;
    for (QPushButton* b : buttons) column->addWidget(b);
    column->addStretch(1);
    layout->addLayout(column);
    grid->setMinimumHeight(80);
    if (low) grid->setMaximumHeight(130);
    return panel;
}

inline const char* const xmlfilter = "XML files (*.xml);;All files (*)";
// "All files" first: it is the one preselected.
inline const char* const datasetfilter =
    "All files (*);;XML files (*.xml);;Documents (*.doc *.txt *.pdf);;Spreadsheets (*.xls);;Images (*.jpg *.gif *.bmp)";

}  // namespace metainfodetail
