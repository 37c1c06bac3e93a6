#include "shell/listforms.h"

#include "toolkit/widgets.h"
#include "toolkit/stringgrid.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QStyle>
#include <QVBoxLayout>

#include <array>

namespace {

// The width of a text as the sum of its characters' advances, looked up for plain ASCII: never
// less than the text drawn (kerning only narrows it), and quick enough for every name of a
// large list. Other texts are measured whole.
class AdvanceTable {
public:
    explicit AdvanceTable(const QFontMetrics& metrics) : m_metrics(metrics)
    {
        for (int c = 32; c < 127; ++c) m_advance[c - 32] = metrics.horizontalAdvance(QChar(c));
    }
    int width(const std::string& text) const
    {
        int sum = 0;
        for (const char c : text) {
            if (c < 32 || c > 126) return m_metrics.horizontalAdvance(qt(text));
            sum += m_advance[c - 32];
        }
        return sum;
    }

private:
    const QFontMetrics& m_metrics;
    std::array<int, 95> m_advance{};
};

}  // namespace

ListForm::ListForm(QWidget* owner, const std::string& caption, ListKind kind) : TZorForm(owner, caption), m_kind(kind)
{
    // A tool window on top of the main window, closed by its close box alone; closing frees it.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setMinimumSize(120, 160);   // the frame's child size is too large for a list beside the main window
    resize(159, 480);
    Grid = new StringGrid(this);
    body()->addWidget(Grid);
    body()->parentWidget()->layout()->setContentsMargins(2, 2, 2, 2);
    // Filled when shown.
}

void ListForm::FormClick()
{
    const int rows = listitemcount(m_kind) + 1;
    GridData look(2, 0);   // the look alone: the cells come from the rows
    if (rows == 1) {
        // Only the headings: a grey, disabled grid.
        look.FixedRows = 1;
        look.FixedCols = 0;
        look.Enabled = false;
        look.Color = GridColor::buttonface;
    }
    look.Row = 0;   // no row starts selected
    // Labels and names show whole: the label column is as wide as the longest label (the
    // last), the name column at least as wide as the longest name; the window scrolls.
    const QFontMetrics metrics(Grid->font());
    const int margins = 2 * (Grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, Grid) + 1) + 4;
    look.setcolwidth(0, std::max(40, metrics.horizontalAdvance(qt(listcell(m_kind, 0, rows - 1))) + margins));
    m_namewidth = 0;
    const AdvanceTable advances(metrics);
    for (int row = 1; row < rows; ++row) m_namewidth = std::max(m_namewidth, advances.width(listcell(m_kind, 1, row)));
    m_namewidth += margins;
    const ListKind kind = m_kind;
    Grid->setsource(2, rows, [kind](int col, int row) { return listcell(kind, col, row); }, std::move(look));
    FormResize();
}

void ListForm::FormShow()
{
    FormClick();
    layout()->activate();
    // The labels stand in the row headings; the names take the view, beside a scroll bar
    // should the list be longer than the window. Placing the window keeps it on the screen.
    const int grid = Grid->verticalHeader()->width() + m_namewidth + 2 * Grid->frameWidth() +
                     Grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, Grid);
    if (grid > Grid->width()) resize(width() + grid - Grid->width(), height());
}

void ListForm::FormResize()
{
    // The names fill the view: beside the labels' row headings, or beside the labels' column
    // of an empty list.
    GridData& look = Grid->griddata();
    const int labels = look.FixedCols > 0 ? 0 : look.colwidth(0);
    look.setcolwidth(1, std::max(Grid->viewport()->width() - labels, m_namewidth));
    Grid->refresh();
}

void ListForm::resizeEvent(QResizeEvent* event)
{
    TZorForm::resizeEvent(event);
    FormResize();
}

TProcessListForm::TProcessListForm(QWidget* owner) : ListForm(owner, "Process list", ListKind::processes) {}

TEconomicFlowListForm::TEconomicFlowListForm(QWidget* owner)
    : ListForm(owner, "Economic flow list", ListKind::economicflows)
{
}

bool ListForm::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->modifiers() & ~Qt::ShiftModifier) == 0 && !key->text().isEmpty() && key->text()[0].isPrint()) {
            event->accept();
            return true;
        }
    }
    return TZorForm::event(event);
}
