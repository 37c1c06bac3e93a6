#include "toolkit/widgets.h"

#include "toolkit/stringgrid.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

QStringList qtlist(const std::vector<std::string>& lines)
{
    QStringList list;
    list.reserve(static_cast<qsizetype>(lines.size()));
    for (const std::string& line : lines) list << qt(line);
    return list;
}

QPushButton* button(const std::string& caption, const std::string& hint)
{
    auto* b = new QPushButton(qt(caption));
    if (!hint.empty()) b->setToolTip(qt(hint));
    b->setAutoDefault(false);
    return b;
}

QCheckBox* checkbox(const std::string& caption, bool checked)
{
    auto* box = new QCheckBox(qt(caption));
    box->setChecked(checked);
    return box;
}

QComboBox* combo(const std::vector<std::string>& entries)
{
    auto* box = new QComboBox;
    fillcombo(box, entries);
    return box;
}

void fillcombo(QComboBox* box, const std::vector<std::string>& entries)
{
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItems(qtlist(entries));
    box->setCurrentIndex(entries.empty() ? -1 : 0);
}

QGroupBox* group(const std::string& title, std::initializer_list<QWidget*> controls, bool across)
{
    auto* box = new QGroupBox(qt(title));
    QBoxLayout* layout = across ? static_cast<QBoxLayout*>(new QHBoxLayout(box)) : new QVBoxLayout(box);
    for (QWidget* w : controls) layout->addWidget(w);
    return box;
}

QGroupBox* radiogroup(const std::string& title, const std::vector<std::string>& captions, QButtonGroup* buttons)
{
    auto* box = new QGroupBox(qt(title));
    auto* layout = new QVBoxLayout(box);
    for (std::size_t i = 0; i < captions.size(); ++i) {
        auto* radio = new QRadioButton(qt(captions[i]));
        buttons->addButton(radio, static_cast<int>(i));
        layout->addWidget(radio);
        radio->setChecked(i == 0);
    }
    return box;
}

QPlainTextEdit* memo()
{
    auto* m = new QPlainTextEdit;
    m->setReadOnly(true);
    m->setLineWrapMode(QPlainTextEdit::NoWrap);
    m->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return m;
}

void setlines(QPlainTextEdit* memo, const std::vector<std::string>& lines)
{
    memo->setPlainText(qtlist(lines).join('\n'));
}

std::vector<std::string> memolines(const QPlainTextEdit* memo)
{
    std::vector<std::string> lines;
    for (const QString& line : memo->toPlainText().split('\n')) lines.push_back(str(line));
    return lines;
}

StringGrid* resultgrid()
{
    auto* grid = new StringGrid;
    GridData start(1, 1);
    start.FixedRows = 0;
    start.FixedCols = 1;
    start.RowSelect = true;
    grid->setData(start);
    return grid;
}

QBoxLayout* filterrow(std::initializer_list<QWidget*> controls)
{
    auto* row = new QHBoxLayout;
    for (QWidget* w : controls) row->addWidget(w);
    row->addStretch(1);
    return row;
}

void sidelayout(QWidget* page, QBoxLayout* top, QWidget* main, std::initializer_list<QWidget*> side)
{
    auto* outer = new QVBoxLayout(page);
    if (top != nullptr) outer->addLayout(top);
    auto* body = new QHBoxLayout;
    body->addWidget(main, 1);
    if (side.size() > 0) {
        auto* column = new QVBoxLayout;
        for (QWidget* w : side) column->addWidget(w);
        column->addStretch(1);
        body->addLayout(column);
    }
    outer->addLayout(body, 1);
}

bool DoubleClickFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        m_action();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool KeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (text.size() == 1 && text.at(0).isPrint() && text.at(0).unicode() < 128) {
            m_action(static_cast<char>(text.at(0).unicode()));
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
