// The window check: the program is started as its main does, offscreen, on the example project
// and on an empty one, and every window it can open is opened at its default size: from each
// command of the main window, from the windows those open (the item editor's Connect and its
// meta-information editors, the structural analysis' colours, ...), the windows that need data or
// a caller the sweep lacks, made as their callers make them, and the toolkit's own windows. The
// main window is left at its normal size, as a window manager that does not maximize it leaves
// it, so that the windows are centred on it near the top of the screen. Each window is
// judged as a user sees it: no visible control overlaps a sibling or lies outside its parent; no
// caption, heading, label, number or unit is cut (a grid's name cells may be elided only when the
// name column already has all the spare width); no number lies beyond a grid's right edge while
// the text columns could give it room; no name is cut in a window that could be wider within
// the screen; a one-line field shows the start of its text; no two visible controls share an
// Alt mnemonic, and no label draws the "&" of one; no group or panel is smaller than its
// controls need; the title shown is exactly the window's caption, the caption its description
// gives; the window, with room for a title bar above it, lies inside the available screen area,
// and its buttons inside it. A window with "v More" is judged again with its details shown. CTest
// runs the check on a screen of 1280 x 1024 and of 1024 x 768.
#include "app/startup.h"
#include "app/windows.h"
#include "analysis/colorsform.h"
#include "analysis/structuralform.h"
#include "analysis/comparativeform.h"
#include "analysis/ecoefficiencyform.h"
#include "editors/conversionform.h"
#include "editors/dataform.h"
#include "editors/editflowform.h"
#include "editors/metainfo2form.h"
#include "editors/metainfoform.h"
#include "editors/selectflowform.h"
#include "editors/smalldialogsform.h"
#include "editors/valueeditorform.h"
#include "editors/wizardsform.h"
#include "exchange/advancedimportoptionsform.h"
#include "exchange/doubleentryform.h"
#include "exchange/readingprogressform.h"
#include "exchange/scanecospoldform.h"
#include "exchange/scanelcdform.h"
#include "model/flowmatching.h"
#include "model/flows.h"
#include "model/projectdata.h"
#include "model/settings.h"
#include "model/simplelists.h"
#include "shell/commands.h"
#include "shell/compareitemsform.h"
#include "shell/copyitemforms.h"
#include "shell/flowconversionforms.h"
#include "shell/kavlaform.h"
#include "shell/mergeforms.h"
#include "shell/processconversionsform.h"
#include "shell/projectforms.h"
#include "shell/rearrangeform.h"
#include "shell/savespecialform.h"
#include "tests/toolkit/tempfolder.h"
#include "toolkit/dialogs.h"
#include "toolkit/griddata.h"
#include "toolkit/outputform.h"
#include "toolkit/progressform.h"
#include "toolkit/qtuiservices.h"
#include "toolkit/stringgrid.h"
#include "uncertainty/perturbationanalysissettingsform.h"
#include "uncertainty/uncertaintyanalysissettingsform.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path example = fs::path(KAVLA_TEST_DATA_DIR) / ".." / ".." / "examples" / "demo.lca";

std::string s(const QString& text) { return text.toStdString(); }

std::string describe(const QWidget* w)
{
    std::string name = w->metaObject()->className();
    if (!w->objectName().isEmpty()) name += " " + s(w->objectName());
    QString text;
    if (const auto* b = qobject_cast<const QAbstractButton*>(w)) text = b->text();
    else if (const auto* l = qobject_cast<const QLabel*>(w)) text = l->text();
    else if (const auto* g = qobject_cast<const QGroupBox*>(w)) text = g->title();
    if (!text.isEmpty()) name += " \"" + s(text.left(60)) + "\"";
    return name;
}

std::string rect(const QRect& r)
{
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

// --- What the user sees of a window

// The text as drawn: "&&" shows "&", a single "&" marks the mnemonic and is not drawn.
QString drawn(const QString& text)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

// The Alt letter of a caption, 0 without one.
QChar mnemonic(const QString& text)
{
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return text[i + 1].toLower();
    }
    return QChar();
}

int widestline(const QFontMetrics& metrics, const QString& text)
{
    int width = 0;
    for (const QString& line : text.split('\n')) width = std::max(width, metrics.horizontalAdvance(line));
    return width;
}

// The parts of Qt's composite controls are drawn by their owner and are not judged alone.
bool partofcontrol(const QWidget* w)
{
    const QWidget* parent = w->parentWidget();
    if (parent == nullptr) return true;
    if (qobject_cast<const QComboBox*>(parent) || qobject_cast<const QAbstractSpinBox*>(parent) ||
        qobject_cast<const QLineEdit*>(parent) || qobject_cast<const QTabBar*>(parent) ||
        qobject_cast<const QScrollBar*>(parent) || qobject_cast<const QHeaderView*>(parent) ||
        qobject_cast<const QAbstractButton*>(parent))
        return true;
    const QString type = w->metaObject()->className();
    return type == "QSizeGrip" || type == "QFocusFrame" || type == "QRubberBand" || type == "QTableCornerButton" ||
           type == "QComboBoxPrivateContainer" || type == "QMenu";
}

// A scroll area's content may be larger than its viewport: that is what scrolling is for.
bool inscrolledcontent(const QWidget* w)
{
    const QWidget* parent = w->parentWidget();
    const auto* area = parent ? qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()) : nullptr;
    return area != nullptr && area->viewport() == parent;
}

std::vector<QWidget*> shownchildren(const QWidget* parent)
{
    std::vector<QWidget*> children;
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && !w->isWindow() && w->isVisible() && !partofcontrol(w) && w->width() > 0 && w->height() > 0)
            children.push_back(w);
    }
    return children;
}

// The title the platform shows: with an application display name set, Qt adds
// " — " + that name to every title (as X11 does).
QString showntitle(const QWidget* window)
{
    const QString name = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(name + "-probe");
    const QString display = QGuiApplication::applicationDisplayName();
    QCoreApplication::setApplicationName(name);
    const bool set = display != name + "-probe";
    const QString title = window->windowTitle();
    if (set && !display.isEmpty() && !title.endsWith(display))
        return title + QString::fromUtf8(" \u2014 ") + display;
    return title;
}

// Alt letters that the captions of a window's description give to two of its controls.
bool sharedbycaptions(const QWidget* window, QChar key)
{
    static const std::map<std::string, std::string> shared{
        {"TProgramOptionsForm", "w"},   // "&Warnings", "&Waste strings"
        {"TExportForm", "ct"},          // "&Characterisation matrix", "With &codes"; "&Technology matrix", "&Tab-delimited"
        {"TImportForm", "at"},          // "&Author", "&Alternatives"; "&Totals", "&Tab-delimited"
        // "&Connect", "&Cut off"; "&Industry", "Economic &inflows"; "&Total", "Name e&tc"
        {"TDataForm", "cit"},
        {"TAllocationForm", "12"},      // "Partitioning&1", "Partitioning&1 details", and so for 2
        {"TInventoryResultsForm", "m"}, // "Co&mparison", "&Matrices"
        // "Co&mparison", "&Matrices"; "&Hour", "C&haracterisation"
        {"TImpactAssessmentResultsForm", "mh"},
        {"TFamiliesForm", "wt"},        // "Category &weights", "Ne&w"; "&Total", "Name e&tc"
        {"TAddUncertaintyForm", "t"},   // "&Technology matrix", "&Total matrix"
    };
    const auto found = shared.find(window->metaObject()->className());
    return found != shared.end() && found->second.find(key.toLatin1()) != std::string::npos;
}

class Judge {
public:
    Judge(QWidget* window, std::string name) : m_window(window), m_name(std::move(name)) {}

    std::vector<std::string> faults;

    void all()
    {
        placement();
        controls(m_window);
        mnemonics();
    }

private:
    void fault(const std::string& what) { faults.push_back(m_name + ": " + what); }

    // The frame inside the available area, and every button of the window inside the window.
    // Without a window manager (offscreen) a window has no title bar, yet one would give it one
    // above its inside: a window placed by its inside alone at the top of the screen has its
    // title bar, the only handle to move it by, above the screen. So a window with a title is
    // judged with at least the title bar and border of the simplest window manager (twm: a title
    // bar of 23 pixels, a border of 2 around the title bar and the window).
    void placement()
    {
        const QScreen* screen = m_window->screen();
        if (screen == nullptr) return;
        const QRect area = screen->availableGeometry();
        QRect frame = m_window->frameGeometry();
        // A maximized window's title bar is put inside the screen by the window manager itself.
        const Qt::WindowType type = m_window->windowType();
        const bool titled = !(m_window->windowFlags() & Qt::FramelessWindowHint) && type != Qt::SplashScreen &&
                            type != Qt::Popup && type != Qt::ToolTip && !m_window->isMaximized();
        if (titled) frame = frame.united(m_window->geometry().adjusted(-2, -27, 2, 2));
        if (!area.contains(frame))
            fault("lies outside the available screen area: window " + rect(frame) + " with its frame, screen " +
                  rect(area));
        for (const QAbstractButton* b : m_window->findChildren<QAbstractButton*>()) {
            if (!b->isVisible() || partofcontrol(b) || b->window() != m_window) continue;
            bool scrolled = false;
            for (const QWidget* w = b; w != m_window && !scrolled; w = w->parentWidget())
                scrolled = inscrolledcontent(w);
            const QRect where(b->mapTo(m_window, QPoint(0, 0)), b->size());
            if (!scrolled && !m_window->rect().contains(where))
                fault(describe(b) + " at " + rect(where) + " lies outside its window of " + rect(m_window->rect()));
        }
    }

    void controls(QWidget* parent)
    {
        // A tool bar too short for its controls hides the rest behind its extension button.
        if (qobject_cast<QToolBar*>(parent))
            for (QToolButton* more : parent->findChildren<QToolButton*>("qt_toolbar_ext_button"))
                if (more->isVisible()) fault(describe(parent) + " hides some of its controls behind its extension button");
        const std::vector<QWidget*> children = shownchildren(parent);
        for (std::size_t i = 0; i < children.size(); ++i) {
            QWidget* a = children[i];
            if (!inscrolledcontent(a) && !parent->rect().contains(a->geometry()))
                fault(describe(a) + " at " + rect(a->geometry()) + " lies outside " + describe(parent) + " of " +
                      rect(parent->rect()));
            for (std::size_t j = i + 1; j < children.size(); ++j) {
                const QRect both = a->geometry().intersected(children[j]->geometry());
                // Frames of neighbours may share a line or two, as the styles draw tab panes.
                if (both.width() > 2 && both.height() > 2)
                    fault(describe(a) + " at " + rect(a->geometry()) + " overlaps " + describe(children[j]) + " at " +
                          rect(children[j]->geometry()));
            }
            text(a);
            controls(a);
        }
    }

    void needs(const QWidget* w, int available, int needed, const QString& what)
    {
        if (available < needed)
            fault(describe(w) + " cuts \"" + s(what) + "\": " + std::to_string(available) + " of " +
                  std::to_string(needed) + " pixels");
    }

    void text(QWidget* w)
    {
        const QFontMetrics metrics(w->font());
        squashed(w);
        if (auto* label = qobject_cast<QLabel*>(w)) {
            // Without a control to go to, a label draws the "&" of its Alt letter as it is.
            if (!label->buddy() && !mnemonic(label->text()).isNull() && !Qt::mightBeRichText(label->text()))
                fault(describe(w) + " shows the \"&\" of its Alt letter: it has no control to go to");
            const QString t = label->buddy() ? drawn(label->text()) : label->text();
            if (!label->wordWrap() && !t.isEmpty() && !Qt::mightBeRichText(t) && label->pixmap().isNull())
                needs(w, label->contentsRect().width() - 2 * label->margin(), widestline(metrics, t), t);
        } else if (auto* push = qobject_cast<QPushButton*>(w)) {
            QStyleOptionButton option;
            option.initFrom(push);
            option.text = push->text();
            option.icon = push->icon();
            option.iconSize = push->iconSize();
            option.features = push->isFlat() ? QStyleOptionButton::Flat : QStyleOptionButton::None;
            const QRect contents = push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push);
            int needed = metrics.horizontalAdvance(drawn(push->text()));
            if (!push->icon().isNull() && !push->text().isEmpty()) needed += push->iconSize().width() + 4;
            if (!push->text().isEmpty()) needs(w, contents.width(), needed, drawn(push->text()));
        } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            auto* box = static_cast<QAbstractButton*>(w);
            if (!box->text().isEmpty()) needs(w, box->width(), box->sizeHint().width(), drawn(box->text()));
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            if (!group->title().isEmpty()) {
                int needed = metrics.horizontalAdvance(drawn(group->title())) + 12;
                if (group->isCheckable()) needed += 20;
                needs(w, group->width(), needed, drawn(group->title()));
            }
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = combo->isEditable();
            const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                               QStyle::SC_ComboBoxEditField, combo);
            int needed = metrics.horizontalAdvance(combo->currentText());
            if (!combo->itemIcon(combo->currentIndex()).isNull()) needed += combo->iconSize().width() + 4;
            if (!combo->currentText().isEmpty()) needs(w, field.width(), needed, combo->currentText());
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            field(edit);
        } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i) {
                if (!tabs->isTabVisible(i)) continue;
                const QRect tab = tabs->tabRect(i);
                if (tab.right() >= tabs->width() || tab.left() < 0)
                    fault(describe(w) + " shows tab \"" + s(drawn(tabs->tabText(i))) + "\" only in part");
                else
                    needs(w, tab.width(),
                          QFontMetrics(tabs->font()).horizontalAdvance(drawn(tabs->tabText(i))) +
                              tabs->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, tabs),
                          drawn(tabs->tabText(i)));
            }
        } else if (auto* grid = qobject_cast<QTableView*>(w)) {
            table(grid);
        }
    }

    // A group or panel smaller than its layout needs draws its controls on top of each other or
    // cut (a window too small for what its details show).
    void squashed(const QWidget* w)
    {
        const QLayout* layout = w->layout();
        if (layout == nullptr || inscrolledcontent(w) || qobject_cast<const QAbstractScrollArea*>(w)) return;
        const QSize least = layout->totalMinimumSize();
        if (w->width() < least.width() || w->height() < least.height())
            fault(describe(w) + " is " + std::to_string(w->width()) + "x" + std::to_string(w->height()) +
                  ", smaller than the " + std::to_string(least.width()) + "x" + std::to_string(least.height()) +
                  " its controls need");
    }

    // A text longer than its field shows from its start (a path its folders, not only its file),
    // as the field shows it now: the cursor stands where its text is drawn from.
    void field(const QLineEdit* edit)
    {
        const QString t = edit->text();
        if (t.isEmpty() || edit->echoMode() != QLineEdit::Normal) return;
        const QFontMetrics metrics(edit->font());
        const int before = metrics.horizontalAdvance(t.left(edit->cursorPosition()));
        const int start = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x() - before;
        if (start < edit->contentsRect().left())
            fault(describe(edit) + " shows \"" + s(t) + "\" without its start");
    }

    // Headings whole; numbers, units and labels whole; a name elided only when its column has
    // all the spare width already.
    void table(QTableView* grid)
    {
        QAbstractItemModel* model = grid->model();
        if (model == nullptr) return;
        const QHeaderView* top = grid->horizontalHeader();
        const QHeaderView* side = grid->verticalHeader();
        const int headingmargins = 2 * grid->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, top);
        const int cellmargins = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
        const QFontMetrics cellfont(grid->font());
        const int columns = model->columnCount();
        const int firstrow = std::max(grid->rowAt(0), 0);
        const int lastrow = grid->rowAt(grid->viewport()->height() - 1) < 0 ? model->rowCount() - 1
                                                                           : grid->rowAt(grid->viewport()->height() - 1);
        if (!top->isHidden())
            for (int c = 0; c < columns; ++c) {
                if (top->isSectionHidden(c)) continue;
                const QString heading = model->headerData(c, Qt::Horizontal).toString();
                needs(top, top->sectionSize(c), QFontMetrics(top->font()).horizontalAdvance(heading) + headingmargins,
                      "heading " + heading);
            }
        if (!side->isHidden()) {
            // The row headings start at the left edge of the view and end where the cells start.
            if (side->width() != grid->viewport()->x() - grid->frameWidth())
                fault(describe(grid) + ": the row headings are " + std::to_string(side->width()) +
                      " pixels wide but the cells start at " +
                      std::to_string(grid->viewport()->x() - grid->frameWidth()));
            for (int r = firstrow; r <= lastrow && r < model->rowCount(); ++r) {
                const QString heading = model->headerData(r, Qt::Vertical).toString();
                needs(side, side->width(), QFontMetrics(side->font()).horizontalAdvance(heading) + headingmargins,
                      "row heading " + heading);
            }
            for (QLabel* corner : grid->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
                if (corner->isVisible() && !corner->text().isEmpty()) {
                    needs(corner, corner->contentsRect().width() - corner->indent(),
                          QFontMetrics(corner->font()).horizontalAdvance(corner->text()), corner->text());
                    if (corner->geometry().right() >= grid->viewport()->x())
                        fault(describe(grid) + ": its corner heading \"" + s(corner->text()) +
                              "\" runs into the column headings");
                }
        }
        // Widest text per column, and which columns are cut.
        std::vector<int> widest(static_cast<std::size_t>(columns), 0);
        std::vector<QString> cut(static_cast<std::size_t>(columns));
        std::vector<bool> names(static_cast<std::size_t>(columns), false);
        for (int c = 0; c < columns; ++c) {
            if (grid->isColumnHidden(c)) continue;
            std::vector<std::string> cells;
            for (int r = firstrow; r <= lastrow && r < model->rowCount(); ++r)
                cells.push_back(s(model->data(model->index(r, c)).toString()));
            const ColumnKind kind = columnkind(static_cast<int>(cells.size()), 0, [&](int i) {
                return cells[static_cast<std::size_t>(i)];
            });
            names[static_cast<std::size_t>(c)] = kind == ColumnKind::text;
            int heading = 0;
            if (!top->isHidden())
                heading = QFontMetrics(top->font()).horizontalAdvance(model->headerData(c, Qt::Horizontal).toString()) +
                          headingmargins;
            widest[static_cast<std::size_t>(c)] = heading;
            // The widths a string grid is given are its columns' least widths: no room to give.
            if (const auto* strings = qobject_cast<const StringGrid*>(grid))
                widest[static_cast<std::size_t>(c)] = std::max(
                    heading, strings->griddata().colwidth(c + (strings->verticalHeader()->isHidden() ? 0 : 1)));
            for (const std::string& cell : cells) {
                const int width = cellfont.horizontalAdvance(QString::fromStdString(cell)) + cellmargins;
                widest[static_cast<std::size_t>(c)] = std::max(widest[static_cast<std::size_t>(c)], width);
                if (width > grid->columnWidth(c) && cut[static_cast<std::size_t>(c)].isEmpty())
                    cut[static_cast<std::size_t>(c)] = QString::fromStdString(cell);
            }
        }
        const auto name = [&names](int c) { return static_cast<bool>(names[static_cast<std::size_t>(c)]); };
        const auto heading = [&](int c) { return model->headerData(c, Qt::Horizontal).toString(); };
        const int view = grid->viewport()->width();
        // Numbers in view: no column of numbers, units or labels beyond the right edge while all
        // columns would fit if those of text gave up width down to their headings (and the 40
        // pixels of a label column).
        int least = 0;
        for (int c = 0; c < columns; ++c) {
            if (grid->isColumnHidden(c)) continue;
            const int headingwidth =
                top->isHidden() ? 0 : QFontMetrics(top->font()).horizontalAdvance(heading(c)) + headingmargins;
            least += name(c) ? std::min(grid->columnWidth(c), std::max(headingwidth, 40)) : grid->columnWidth(c);
        }
        for (int c = 0; c < columns && least <= view; ++c)
            if (!grid->isColumnHidden(c) && !name(c) &&
                grid->columnViewportPosition(c) + grid->columnWidth(c) > view)
                fault(describe(grid) + " shows column \"" + s(heading(c)) +
                      "\" beyond its right edge while the text columns could give it room");
        // Names in view where the window could be wider: no name of the name column (the text
        // column with the widest cells) runs past the right edge of the view (one elided in its
        // column is judged below) while the window could still grow within the screen.
        const auto widestcell = [&widest](int c) { return widest[static_cast<std::size_t>(c)]; };
        int namecolumn = -1;
        for (int c = 0; c < columns; ++c)
            if (!grid->isColumnHidden(c) && name(c) && (namecolumn < 0 || widestcell(c) > widestcell(namecolumn)))
                namecolumn = c;
        int missing = 0;
        QString cutname;
        for (int r = firstrow; namecolumn >= 0 && !top->isHidden() && r <= lastrow && r < model->rowCount(); ++r) {
            const QString cell = model->data(model->index(r, namecolumn)).toString();
            const int end = grid->columnViewportPosition(namecolumn) +
                            std::min(grid->columnWidth(namecolumn), cellfont.horizontalAdvance(cell) + cellmargins);
            if (!cell.isEmpty() && end - view > missing) {
                missing = end - view;
                cutname = cell;
            }
        }
        const QRect area = m_window->screen() ? m_window->screen()->availableGeometry() : QRect();
        const int room = std::min(area.width() - m_window->frameGeometry().width(),
                                  m_window->maximumWidth() - m_window->width());
        if (missing > 0 && room > 0 && !(m_window->windowState() & Qt::WindowMaximized))
            fault(describe(grid) + " shows \"" + s(cutname) + "\" only up to its right edge, " +
                  std::to_string(missing) + " pixels short, while its window could be " + std::to_string(room) +
                  " pixels wider");

        int used = 0;
        for (int c = 0; c < columns; ++c)
            if (!grid->isColumnHidden(c)) used += grid->columnWidth(c);
        for (int c = 0; c < columns; ++c) {
            const QString& text = cut[static_cast<std::size_t>(c)];
            // A grid without headings (a picker) has no names.
            if (text.isEmpty() || (top->isHidden() && names[static_cast<std::size_t>(c)])) continue;
            if (!names[static_cast<std::size_t>(c)]) {
                needs(grid, grid->columnWidth(c), cellfont.horizontalAdvance(text) + cellmargins, text);
                continue;
            }
            // A name may be elided only where no other column has room to give and the columns
            // already fill the view.
            std::string spare;
            if (used < grid->viewport()->width()) spare = "the view has room right of the last column";
            for (int other = 0; other < columns; ++other)
                if (other != c && !grid->isColumnHidden(other) &&
                    grid->columnWidth(other) > widest[static_cast<std::size_t>(other)] + 24)
                    spare = "column \"" + s(model->headerData(other, Qt::Horizontal).toString()) + "\" is " +
                            std::to_string(grid->columnWidth(other)) + " pixels wide for " +
                            std::to_string(widest[static_cast<std::size_t>(other)]);
            if (!spare.empty())
                fault(describe(grid) + " elides \"" + s(text) + "\" while " + spare);
        }
    }

    void mnemonics()
    {
        std::map<QChar, std::vector<std::string>> users;
        const auto add = [&](const QString& text, const std::string& where) {
            const QChar key = mnemonic(text);
            if (!key.isNull()) users[key].push_back(where + " \"" + s(text) + "\"");
        };
        for (QWidget* w : m_window->findChildren<QWidget*>()) {
            if (!w->isVisible() || w->window() != m_window) continue;
            if (auto* b = qobject_cast<QAbstractButton*>(w)) {
                if (!partofcontrol(w)) add(b->text(), "button");
            } else if (auto* l = qobject_cast<QLabel*>(w)) {
                if (l->buddy()) add(l->text(), "label");
            } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
                add(g->title(), "group");
            } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
                for (int i = 0; i < tabs->count(); ++i)
                    if (tabs->isTabVisible(i)) add(tabs->tabText(i), "tab");
            } else if (auto* menu = qobject_cast<QMenuBar*>(w)) {
                for (QAction* a : menu->actions())
                    if (a->isVisible()) add(a->text(), "menu");
            }
        }
        for (const auto& [key, where] : users) {
            if (where.size() < 2 || sharedbycaptions(m_window, key)) continue;
            std::string list;
            for (const std::string& one : where) list += (list.empty() ? "" : ", ") + one;
            fault("Alt+" + s(QString(key)) + " is shared by " + list);
        }
    }

    QWidget* m_window;
    std::string m_name;
};

// --- The captions the windows' descriptions give, by window class; a window whose caption
// changes with what it shows is judged by the suffix alone.
const std::map<std::string, std::string>& captions()
{
    static const std::map<std::string, std::string> table{
        {"TProgramOptionsForm", "Program options"},
        {"TManageProjectForm", "Manage project"},
        {"TOpenProjectForm", "Open project"},
        {"TSaveProjectForm", "Save project"},
        {"TCloseProjectForm", "Close project"},
        {"TSaveSelectionForm", "Save special"},
        {"TCompareItemsForm", "Compare processes"},   // the caption names the kind: processes here
        {"TFunctionalUnitForm", "Functional unit"},
        {"TSelectAlternativesForm", "Select alternatives"},
        {"TContributionAnalysisForm", "Contribution analysis"},
        {"TComparativeAnalysisForm", "Comparative analysis"},
        {"TStructuralAnalysisForm", "Structural analysis"},
        {"TEcoEfficiencyAnalysisForm", "Eco-efficiency analysis"},
        {"TUncertaintyAnalysisForm", "Uncertainty analysis"},
        {"TColorsForm", "Colors"},
        {"TFamiliesForm", "Families"},
        {"TAllocationForm", "Allocation"},
        {"TMatrixViewerForm", "Matrix viewer"},
        {"TConnectionsForm", "Connections"},
        {"TNewFlowForm", "New flow"},
        {"TConversionForm", "Conversion of uncertainty parameters"},
        {"TScanEcospoldForm", "Scan EcoSpold data sets"},
        {"TScanELCDForm", "Scan ELCD data files"},
        {"TDoubleEntryForm", "Double entry"},
        {"TReference2Form", "Reference (ELCD)"},
        {"TFlowPropertyForm", "Flow property"},
        {"TChangeUnitForm", "Change unit"},
        {"TEditAttributeForm", "Edit attribute"},
        {"TAdjustNameForm", "Adjust name of imported flow"},
        {"TEcoEfficiencyAnalysisForm", "Eco-efficiency analysis"},
        {"TEditValueAndUncertaintyForm", "Edit value and uncertainty"},
    };
    return table;
}

// --- The user: every question, prompt and file dialog is cancelled (or, where asked, answered
// Yes), and messages are noted; the program's own windows (text, table) open for real.
class QuietUser : public QtUiServices {
public:
    DialogButton yes = DialogButton::cancel;
    std::vector<std::string> messages;

    void message(MessageKind, const std::string& text) override { messages.push_back(text); }
    DialogButton ask(const std::string& text, ButtonSet buttons) override
    {
        messages.push_back(text);
        if (yes == DialogButton::yes) return DialogButton::yes;
        return buttons == ButtonSet::yesno ? DialogButton::no : DialogButton::cancel;
    }
    std::optional<std::string> input(const InputRequest&) override { return std::nullopt; }
    int choose(const std::vector<std::string>&, const std::string&, int) override { return 0; }
    std::optional<std::string> openfilename(const FileRequest&) override { return std::nullopt; }
    std::optional<std::string> savefilename(const FileRequest&) override { return std::nullopt; }
    std::optional<std::string> choosefolder(const std::string&, const std::string&) override { return std::nullopt; }
    void openexternal(const std::string&) override {}
    void beep() override {}
};

// --- Opening every window

// A window made as its caller makes it: created, then set up.
template <class Form>
std::function<QDialog*()> makeform(std::function<void(Form&)> setup = {})
{
    return [setup] {
        auto* form = new Form;
        if (setup) setup(*form);
        return form;
    };
}

// What to do inside a window once it is judged: open the windows it opens in turn.
using Inside = std::function<void(QWidget* window)>;

class WindowCheck : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        // A settings store that can be written and holds nothing yet: the first run.
        fs::create_directories(home.path / "config" / "ZEF");
        setenv("XDG_CONFIG_HOME", (home.path / "config").c_str(), 1);
        installqtuiservices();
        setuiservices(&user);
        std::vector<std::string> arguments{(home.path / "KAVLA").string()};
        if (GetParam()) arguments.push_back(example.string());
        startprogram(arguments);
        installwindows();
    }
    void TearDown() override
    {
        stopprogram();
        setuiservices(nullptr);
        unsetenv("XDG_CONFIG_HOME");
    }

    // Judges a window that is shown now.
    void judge(QWidget* window, const std::string& how)
    {
        // What the first paint measured is laid out by the events it posted.
        for (int settle = 0; settle < 3; ++settle) QCoreApplication::processEvents();
        const std::string name = how + " (" + window->metaObject()->className() + ")";
        judged.insert(window->metaObject()->className());
        Judge judge(window, name);
        judge.all();
        const QString title = window->windowTitle();
        if (showntitle(window) != title)
            judge.faults.push_back(name + ": the title shows as \"" + s(showntitle(window)) + "\"");
        const auto caption = captions().find(window->metaObject()->className());
        // With "Show sizes of lists" on, a list's size follows the caption in brackets.
        const auto sized = [&](const std::string& c) {
            return s(title) == c || (s(title).rfind(c + " (", 0) == 0 && s(title).back() == ')');
        };
        if (caption != captions().end() && !sized(caption->second))
            judge.faults.push_back(name + ": the title is \"" + s(title) + "\", not \"" + caption->second + "\"");
        for (const std::string& f : judge.faults) ADD_FAILURE() << f;
        // KAVLA_WINDOW_PICTURES=<folder> keeps a picture of each window judged, for the eye.
        if (const char* folder = std::getenv("KAVLA_WINDOW_PICTURES")) {
            std::string file = std::string(GetParam() ? "example " : "empty ") + std::to_string(++pictures) + " " + name;
            for (char& c : file)
                if (c == '/' || c == '&') c = '_';
            window->grab().save(QString::fromStdString((fs::path(folder) / (file + ".png")).string()));
        }
        // What "v More" shows is judged too, and the window left as it was.
        auto* form = qobject_cast<TZorForm*>(window);
        const auto toggles = [](const QPushButton* b) { return b->text() == "v More" || b->text() == "^ Less"; };
        if (form != nullptr && form->DetailsButton != nullptr && form->DetailsButton->isVisible() &&
            form->DetailsButton->isEnabled() && toggles(form->DetailsButton) && !how.ends_with(" details")) {
            form->DetailsButton->click();
            const bool shown = form->DetailsButton->text() == "^ Less";
            this->judge(window, how + (shown ? ", with details" : ", without details"));
            form->DetailsButton->click();
        }
    }

    // Runs `open`; the modal window it opens is judged, `inside` runs in it, and it is closed.
    // Returns whether a window opened.
    bool openmodal(const std::string& how, const std::function<void()>& open, const Inside& inside = {})
    {
        QWidget* before = QApplication::activeModalWidget();
        bool opened = false;
        auto* poll = new QTimer;
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, poll, [&, poll, before] {
            QWidget* now = QApplication::activeModalWidget();
            if (now == nullptr || now == before || opened) return;
            // A long task's progress window comes and goes by itself, before the window.
            if (qobject_cast<TProgressForm*>(now)) {
                if (!progressjudged.count(now)) judge(now, how + ", progress");
                progressjudged.insert(now);
                return;
            }
            opened = true;
            poll->stop();
            judge(now, how);
            // An analysis shows its tables once calculated.
            auto* form = qobject_cast<TZorForm*>(now);
            if (form && form->CalculateButton && form->CalculateButton->isVisible() &&
                form->CalculateButton->isEnabled()) {
                form->CalculateButton->click();
                judge(now, how + ", calculated");
            }
            if (inside) inside(now);
            if (auto* dialog = qobject_cast<QDialog*>(now)) dialog->QDialog::done(QDialog::Rejected);
            else now->close();
        });
        poll->start();
        open();
        poll->stop();
        delete poll;
        return opened;
    }

    testfiles::TempFolder home;
    QuietUser user;
    std::set<std::string> judged;
    std::set<QWidget*> progressjudged;
    int pictures = 0;
};

TEST_P(WindowCheck, EveryWindowIsWholeAndPlainAtItsDefaultSize)
{
    // No skill level is stored yet: the main window asks for it on the welcome form.
    std::unique_ptr<TKAVLAForm> made;
    openmodal("welcome form", [&] { made = std::make_unique<TKAVLAForm>(); });
    programsettings->viewmode = 2;   // every command offered
    TKAVLAForm& main = *made;
    main.show();
    QCoreApplication::processEvents();
    main.FormClick();
    judge(&main, "main window");
    // Where it stands when nothing maximizes it (no window manager) and where it returns to from
    // maximized: at the top left of the available area, not at the bottom of the screen.
    // Whether its frame is known when it is placed decides whether the frame or the inside
    // begins at that corner.
    const QPoint border = main.geometry().topLeft() - main.frameGeometry().topLeft();
    const QPoint offset = main.normalGeometry().topLeft() - main.screen()->availableGeometry().topLeft();
    EXPECT_TRUE(offset.x() >= 0 && offset.y() >= 0 && offset.x() <= border.x() && offset.y() <= border.y())
        << rect(main.normalGeometry()) << " in " << rect(main.screen()->availableGeometry());
    // The project's name after the program's: the file read, or that of a new project.
    EXPECT_EQ(s(main.windowTitle()), GetParam() ? "KAVLA - demo.lca" : "KAVLA - new project.lca");

    // The windows open over the main window as a window manager that does not maximize it leaves
    // it (twm): at the top of the screen, so that a window taller than it is centred on it would
    // reach above the screen.
    main.showNormal();
    QCoreApplication::processEvents();

    // The program options, page by page.
    openmodal("program options", [&] { main.runcommand(Cmd::programoptions); }, [&](QWidget* options) {
        auto* tabs = options->findChild<QTabWidget*>();
        ASSERT_NE(tabs, nullptr);
        for (int page = 1; page < tabs->count(); ++page) {
            tabs->setCurrentIndex(page);
            judge(options, "program options, page " + s(drawn(tabs->tabText(page))));
        }
    });

    // The meta-information editors as the user opens them from the process editor: "v More"
    // shows the format box, a format is chosen in it with a key, "Edit ..." opens the editor; in
    // each editor the buttons that open its dialogs. Then the process's connections.
    const Inside ecospold = [&](QWidget* w) {
        auto* form = qobject_cast<TProcessMetaInformation1Form*>(w);
        if (form == nullptr) return;
        openmodal("data set information", [&] { form->DataSetInformationButton->click(); });
        openmodal("new source", [&] { form->AddSourceButton->click(); });
        openmodal("new person", [&] { form->AddPersonButton->click(); });
    };
    const Inside reference = [&](QWidget* w) {
        if (auto* form = qobject_cast<TReference2Form*>(w))
            openmodal("new source data set", [&] { form->NewButton->click(); });
    };
    const Inside elcd = [&](QWidget* w) {
        if (auto* form = qobject_cast<TProcessMetaInformation2Form*>(w))
            openmodal("reference", [&] { form->DetailsButtons[0]->click(); }, reference);
    };
    const auto processwindows = [&](TDataForm* editor) {
        if (editor->kind != 'P' || editor->DetailsButton == nullptr) return;
        if (editor->DetailsButton->text() == "v More") editor->DetailsButton->click();
        const auto choose = [&](Qt::Key key, const std::string& how, const Inside& inside) {
            QTest::keyClick(editor->MetaInformationFormatComboBox, key);
            if (editor->ViewMetaInformationButton->isEnabled())
                openmodal(how, [&] { editor->ViewMetaInformationButton->click(); }, inside);
        };
        choose(Qt::Key_Down, "EcoSpold meta-information", ecospold);
        if (editor->NextItemButton->isEnabled()) editor->NextItemButton->click();
        choose(Qt::Key_End, "ELCD meta-information", elcd);
        if (editor->ConnectionsButton->isEnabled())
            openmodal("connections", [&] { editor->ConnectionsButton->click(); });
    };
    // What the item editor opens from its pages.
    const Inside itemeditor = [&](QWidget* w) {
        auto* editor = qobject_cast<TDataForm*>(w);
        if (editor == nullptr || !editor->pagevisible(editor->EconomicInflowsTabSheet)) return;
        editor->showpage(editor->EconomicInflowsTabSheet);
        editor->FormClick();
        judge(editor, "item editor, economic inflows");
        if (editor->ConnectEconomicInflowButton->isEnabled())
            openmodal("flow chooser", [&] { editor->ConnectEconomicInflowButton->click(); });
        StringGrid* inflows = editor->EconomicInflowsStringGrid;
        if (inflows->model()->rowCount() > 0) inflows->setCurrentIndex(inflows->model()->index(0, 0));
        if (editor->EditEconomicInflowButton->isEnabled()) {
            openmodal("value editor", [&] { editor->EditEconomicInflowButton->click(); }, [&](QWidget* values) {
                auto* form = qobject_cast<TEditValueAndUncertaintyForm*>(values);
                if (form && form->ConversionButton->isVisible() && form->ConversionButton->isEnabled())
                    openmodal("conversion", [&] { form->ConversionButton->click(); });
            });
        }
    };
    const Inside structural = [&](QWidget* w) {
        auto* form = qobject_cast<TStructuralAnalysisForm*>(w);
        if (form == nullptr) return;
        if (!form->pagevisible(form->FlowChartTabSheet)) return;
        form->showpage(form->FlowChartTabSheet);
        form->FormClick();
        judge(form, "structural analysis, flow chart");
        openmodal("colours", [&] { form->ColorsButton->click(); }, [&](QWidget* c) {
            auto* colours = qobject_cast<TColorsForm*>(c);
            if (colours && colours->AddProcessButton->isEnabled())
                openmodal("select item", [&] { colours->AddProcessButton->click(); });
        });
    };
    const std::map<Cmd, Inside> inside{
        {Cmd::processeditor,
         [&](QWidget* w) {
             itemeditor(w);
             if (auto* editor = qobject_cast<TDataForm*>(w)) processwindows(editor);
         }},
        {Cmd::alternativeeditor, itemeditor},
        {Cmd::structural, structural},
    };

    for (const CommandSpec& spec : commandtable()) {
        // Commands that leave the program, start anew or hand over to the desktop open no window.
        if (spec.cmd == Cmd::exitprogram || spec.cmd == Cmd::newproject || spec.cmd == Cmd::openlastproject ||
            spec.cmd == Cmd::openrecentproject || spec.cmd == Cmd::increasedigits ||
            spec.cmd == Cmd::decreasedigits || spec.cmd == Cmd::registerfiles)
            continue;
        const auto extra = inside.find(spec.cmd);
        const std::set<QWidget*> before = [] {
            const QWidgetList l = QApplication::topLevelWidgets();
            return std::set<QWidget*>(l.begin(), l.end());
        }();
        openmodal(drawn(QString::fromUtf8(spec.caption)).toStdString(), [&] { main.runcommand(spec.cmd); },
                  extra == inside.end() ? Inside{} : extra->second);
        // The list windows stay open beside the main window.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!before.count(w) && w->isVisible() && w != &main) {
                judge(w, drawn(QString::fromUtf8(spec.caption)).toStdString());
                main.runcommand(spec.cmd);
            }
    }
    // The special functions, each answered Yes: they ask first and then show what they made.
    user.yes = DialogButton::yes;
    for (const Cmd cmd : {Cmd::createallalternatives, Cmd::systemexpansion, Cmd::aggregateprocessdata,
                          Cmd::standardize, Cmd::analysetotal})
        openmodal(drawn(QString::fromUtf8(commandspec(cmd).caption)).toStdString(), [&] { main.runcommand(cmd); });
    user.yes = DialogButton::cancel;
    main.showMaximized();
    judge(&main, "main window at the end");

    // Windows that the commands above open only on data the example lacks (eco-efficiency needs
    // costs), or deep inside others, made as their callers make them.
    const bool flows = economicflows->count > 0;
    const std::vector<std::pair<std::string, std::function<QDialog*()>>> direct{
        {"eco-efficiency", makeform<TEcoEfficiencyAnalysisForm>()},
        {"value editor", makeform<TEditValueAndUncertaintyForm>()},
        {"conversion", makeform<TConversionForm>()},
        {"comparative settings", makeform<TComparativeAnalysisSettingsForm>()},
        {"uncertainty settings", makeform<TUncertaintyAnalysisSettingsForm>()},
        {"perturbation settings", makeform<TPerturbationAnalysisSettingsForm>()},
        {"new flow", makeform<TNewFlowForm>()},
        {"select item", makeform<TSelectItemForm>([](TSelectItemForm& f) { f.kind = 'P'; })},
        {"edit flow", makeform<TEditFlowForm>([flows](TEditFlowForm& f) { f.index = flows ? 1 : 0; })},
        {"pedigree", makeform<TDataMetaInformation1Form>()},
        {"change unit", makeform<TChangeUnitForm>()},
        {"edit attribute", makeform<TEditAttributeForm>()},
        {"attributes", makeform<TAttributesForm>([flows](TAttributesForm& f) { f.index = flows ? 1 : 0; })},
        {"flow property", makeform<TFlowPropertyForm>()},
        {"wizard new economic flow", makeform<TWizardNewEconomicFlowForm>()},
        {"wizard new environmental flow", makeform<TWizardNewEnvironmentalFlowForm>()},
        {"wizard select economic flow", makeform<TWizardSelectEconomicFlowForm>()},
        {"wizard new process", makeform<TWizardNewProcessForm>()},
        {"wizard new alternative", makeform<TWizardNewAlternativeForm>()},
        // The item manager's commands.
        {"move item", makeform<TMoveItemForm>([flows](TMoveItemForm& f) { f.item = flows ? 1 : 0; })},
        {"change lock", makeform<TChangeLockForm>()},
        {"change code", makeform<TChangeCodeForm>([](TChangeCodeForm& f) { f.setview(ItemKind::economicflows); })},
        {"convert waste", makeform<TConvertWasteForm>([](TConvertWasteForm& f) { f.preset(false); })},
        {"convert economic flow",
         makeform<TConvertEconomicFlowForm>([flows](TConvertEconomicFlowForm& f) { f.currentflow = flows ? 1 : 0; })},
        {"convert environmental flow", makeform<TConvertEnvironmentalFlowForm>([](TConvertEnvironmentalFlowForm& f) {
             f.currentflow = environmentalflows->count > 0 ? 1 : 0;
         })},
        {"monetarize", makeform<TMonetarizeEconomicFlowForm>([](TMonetarizeEconomicFlowForm& f) { f.preset(false); })},
        {"merge flows", makeform<TMergeFlowsForm>([flows](TMergeFlowsForm& f) { f.child = flows ? 1 : 0; })},
        {"adjust value", makeform<TAdjustValueForm>()},
        {"copy flow", makeform<TCopyFlowForm>()},
        {"reassign", makeform<TReassignItemForm>()},
        {"copy item", makeform<TCopyItemForm>()},
        {"compare items",
         makeform<TCompareItemsForm>([](TCompareItemsForm& f) { f.item1 = processes->count > 0 ? 1 : 0; })},
        {"convert process", makeform<TConvertProcessForm>()},
        {"allocate process", makeform<TAllocateProcessForm>()},
        {"rescale processes", makeform<TRescaleProcessesForm>()},
        // The project's and the import's dialogs that the commands above leave unasked.
        {"save special", makeform<TSaveSelectionForm>()},
        {"close project", [] { return new TCloseProjectForm(nullptr, true); }},
        {"advanced import options", makeform<TAdvancedImportOptionsForm>()},
        {"double entry", makeform<TDoubleEntryForm>()},
        {"scan EcoSpold", makeform<TScanEcospoldForm>()},
        {"scan ELCD", makeform<TScanELCDForm>()},
        {"reading progress", makeform<TReadingProgressForm>()},
    };
    for (const auto& [how, make] : direct) {
        if (how == "edit flow" && !flows) continue;
        std::unique_ptr<QDialog> window(make());
        window->show();
        judge(window.get(), how);
    }
    // The flow meta-information editors as the Edit flow dialog opens them: a format chosen in
    // its box, then View.
    if (flows) {
        TEditFlowForm flow;
        flow.index = 1;
        flow.show();
        if (flow.DetailsButton != nullptr && flow.DetailsButton->text() == "v More") flow.DetailsButton->click();
        QTest::keyClick(flow.MetaInformationFormatComboBox, Qt::Key_Down);
        openmodal("flow meta-information (EcoSpold)", [&] { flow.ViewMetaInformationButton->click(); },
                  [&](QWidget* w) {
                      if (auto* form = qobject_cast<TFlowMetaInformation1Form*>(w))
                          openmodal("data set information", [&] { form->DataSetInformationButton->click(); });
                  });
        QTest::keyClick(flow.MetaInformationFormatComboBox, Qt::Key_Down);
        openmodal("flow meta-information (ELCD)", [&] { flow.ViewMetaInformationButton->click(); });
    }

    // The toolkit's own windows, as any window opens them.
    const std::vector<std::pair<std::string, std::function<QDialog*()>>> toolkit{
        {"output", [] { return new TOutputForm(nullptr, 0); }},
        {"picture output", [] { return new TOutputForm(nullptr, 1); }},
        {"memo", [] { return new TMemoForm; }},
        {"table", [] { return new TStringGridForm; }},
        {"plot", [] { return new TPlotForm; }},
        {"about", [] { return new TAboutForm; }},
        {"input", [] { return new TInputForm; }},
        {"choose", [] { return new TChooseForm; }},
        {"find", [] { return new TFindForm; }},
        {"foreign character", [] { return new TForeignCharForm; }},
    };
    for (const auto& [how, make] : toolkit) {
        std::unique_ptr<QDialog> window(make());
        window->show();
        judge(window.get(), how);
    }
    TSplashForm splash;
    splash.show();
    judge(&splash, "splash");
    for (const std::string& name : judged) std::printf("judged %s\n", name.c_str());
}

INSTANTIATE_TEST_SUITE_P(Projects, WindowCheck, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Example" : "Empty"; });

// The whole text of a field is drawn: with the cursor at its end the field still shows its start.
bool showswhole(QLineEdit* edit)
{
    edit->setCursorPosition(static_cast<int>(edit->text().size()));
    edit->grab();   // the field decides what of its text it shows when it is drawn
    const int before = QFontMetrics(edit->font()).horizontalAdvance(edit->text());
    const int start = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x() - before;
    const bool whole = start >= edit->contentsRect().left();
    edit->setCursorPosition(0);
    return whole;
}

// The adjust-name dialog as an import of ecoinvent data opens it (the compartment named after
// category and subcategory), in a project whose flow list holds a name far longer than a side
// could show: both sides show every text whole, the imported side as wide as the resident one;
// side by side on a screen of 1280 pixels, one above the other on one of 1024.
using AdjustNameCheck = WindowCheck;

TEST_P(AdjustNameCheck, BothSidesShowTheirTextsWhole)
{
    compartments->insertitem(compartments->count + 1);
    compartments->item(compartments->count).name = "air_low population density";
    const std::int32_t compartment = compartments->count;
    const auto add = [compartment](const std::string& name, std::int32_t number) {
        environmentalflows->insertitem(environmentalflows->count + 1);
        Tenvironmentalflow& flow = environmentalflows->item(environmentalflows->count);
        flow.name = name;
        flow.code = "124-38-9";
        flow.unit = 2;
        flow.compartment = compartment;
        flow.sourceid = {1, number, {}};
        return environmentalflows->count;
    };
    add("Particulates, > 2.5 um, and < 10um, from the abrasion of brakes, tyres and road surfaces in urban "
        "traffic of passenger cars, vans and lorries", 7);
    std::int32_t index = add("Carbon dioxide, fossil", 3);
    Timportedflow imported;
    imported.name = "Carbon dioxide, fossil, from soil or biomass stock";
    imported.code = "124-38-9";
    imported.sourceid = {1, 3, {}};
    imported.unit = 2;
    imported.region = 1;
    imported.compartment = compartment;
    std::uint8_t choice = 0;
    bool checked = false;
    openmodal("adjust name", [&] { adjustimportedflowname(choice, 'E', index, imported); }, [&](QWidget* window) {
        auto* form = qobject_cast<TAdjustNameForm*>(window);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(s(form->ImportedFlowEdit->text()),
                  "Carbon dioxide, fossil, from soil or biomass stock[air_low population density]");
        EXPECT_EQ(s(form->ResidentNameEdit->text()), "Carbon dioxide, fossil");
        for (QLineEdit* edit : {form->ImportedNameEdit, form->ImportedCodeEdit, form->ImportedRegionEdit,
                                form->ImportedUnitEdit, form->ImportedKindCompartmentEdit, form->ImportedFlowEdit,
                                form->ImportedIDEdit, form->ResidentNameEdit, form->ResidentCodeEdit,
                                form->ResidentRegionEdit, form->ResidentUnitEdit, form->ResidentKindCompartmentEdit,
                                form->ResidentIDEdit})
            EXPECT_TRUE(showswhole(edit)) << "\"" << s(edit->text()) << "\" in " << edit->width() << " pixels";
        QComboBox* list = form->ResidentFlowComboBox;
        QStyleOptionComboBox option;
        option.initFrom(list);
        const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list);
        EXPECT_GE(field.width(), QFontMetrics(list->font()).horizontalAdvance(list->currentText())) << s(list->currentText());
        EXPECT_EQ(form->ImportedFlowEdit->width(), form->ResidentNameEdit->width());
        EXPECT_EQ(form->ImportedNameEdit->parentWidget()->width(), form->ResidentNameEdit->parentWidget()->width());
        checked = true;
    });
    EXPECT_TRUE(checked);
}

INSTANTIATE_TEST_SUITE_P(Projects, AdjustNameCheck, ::testing::Values(true),
                         [](const auto&) { return "Example"; });

}  // namespace

// Windows without a display, on one screen of 1280 x 1024 pixels, the size the program is
// looked at in (KAVLA_WINDOW_SCREEN=<width>x<height> another; CTest runs it at 1024 x 768 too).
int main(int argc, char** argv)
{
    const testfiles::TempFolder folder;
    int width = 1280;
    int height = 1024;
    if (const char* size = std::getenv("KAVLA_WINDOW_SCREEN")) std::sscanf(size, "%dx%d", &width, &height);
    const fs::path screens = folder.path / "screens.json";
    testfiles::spit(screens, "{\"screens\": [{\"name\": \"check\", \"x\": 0, \"y\": 0, \"width\": " +
                                 std::to_string(width) + ", \"height\": " + std::to_string(height) +
                                 ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}");
    // Before the application object exists: it picks its platform when it is made.
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QByteArray::fromStdString(screens.string()));
    QApplication app(argc, argv);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    std::printf("screen %dx%d\n", area.width(), area.height());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
