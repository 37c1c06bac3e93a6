// toolkit/widgets.h: the small pieces every window is built from: the one conversion between
// the program's UTF-8 text and Qt's, captioned controls, groups, item combos, the page layout of
// a grid or memo with its side groups, and event filters for double clicks and typed keys.
#pragma once

#include <QComboBox>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class QBoxLayout;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class StringGrid;

// Text inside the program is UTF-8; these are the only crossings to and from Qt.
inline QString qt(const std::string& text) { return QString::fromStdString(text); }
inline std::string str(const QString& text) { return text.toStdString(); }
QStringList qtlist(const std::vector<std::string>& lines);

QPushButton* button(const std::string& caption, const std::string& hint);
QCheckBox* checkbox(const std::string& caption, bool checked);
QComboBox* combo(const std::vector<std::string>& entries);
// The entries replace the old ones, the first selected; filling is not a change.
void fillcombo(QComboBox* box, const std::vector<std::string>& entries);
// `first`, the display names of items 1..count of `list`, then `last` when given; entry 0.
template <class List>
void fillitemcombo(QComboBox* box, const char* first, const List* list, const char* last);
// A group of controls stacked (or side by side).
QGroupBox* group(const std::string& title, std::initializer_list<QWidget*> controls, bool across = false);
// Radio buttons numbered from 0 in `buttons`; the first is selected.
QGroupBox* radiogroup(const std::string& title, const std::vector<std::string>& captions, QButtonGroup* buttons);
// A read-only memo without word wrap, with both scroll bars.
QPlainTextEdit* memo();
// The memo's text becomes these lines.
void setlines(QPlainTextEdit* memo, const std::vector<std::string>& lines);
std::vector<std::string> memolines(const QPlainTextEdit* memo);
// A result grid as it starts: one row, no fixed row, one fixed column, row selection.
StringGrid* resultgrid();
QBoxLayout* filterrow(std::initializer_list<QWidget*> controls);
// A page: the optional filter row above, the grid or memo, the side groups on the right.
void sidelayout(QWidget* page, QBoxLayout* top, QWidget* main, std::initializer_list<QWidget*> side);

class DoubleClickFilter : public QObject {
public:
    DoubleClickFilter(QObject* parent, std::function<void()> action) : QObject(parent), m_action(std::move(action)) {}
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_action;
};

// A printable key typed into a combo box; the box's own search is replaced.
class KeyFilter : public QObject {
public:
    KeyFilter(QObject* parent, std::function<void(char)> action) : QObject(parent), m_action(std::move(action)) {}
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(char)> m_action;
};

template <class List>
void fillitemcombo(QComboBox* box, const char* first, const List* list, const char* last)
{
    std::vector<std::string> entries{first};
    if (list != nullptr)
        for (std::int32_t k = 1; k <= list->count; ++k) entries.push_back(list->getdisplayname(k));
    if (last != nullptr) entries.emplace_back(last);
    fillcombo(box, entries);
}
