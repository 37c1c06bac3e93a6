// analysis/structuralform.cpp
#include "analysis/structuralform.h"

#include "analysis/analysisform.h"
#include "analysis/colorsform.h"
#include "analysis/structural.h"
#include "calc/detail/resultwidgets.h"
#include "calc/hooks.h"
#include "calc/matrixready.h"
#include "calc/results.h"
#include "calc/trans.h"
#include "model/flows.h"
#include "model/processes.h"
#include "model/settings.h"
#include "model/simplelists.h"
#include "model/status.h"
#include "numerics/errors.h"
#include "numerics/numvector.h"
#include "toolkit/dialogs.h"
#include "toolkit/flowchart.h"
#include "toolkit/formlayout.h"
#include "toolkit/numtext.h"
#include "toolkit/outputform.h"
#include "toolkit/plot.h"
#include "toolkit/progress.h"
#include "toolkit/qtcanvas.h"
#include "toolkit/stringgrid.h"
#include "toolkit/uiservices.h"
#include "toolkit/widgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTreeView>
#include <QVBoxLayout>

#include <deque>
#include <new>
#include <utility>

// Drives the structural analysis window: a tree model that finds its rows on demand, and a form of
// seven pages with one method each to calculate them. A changed choice leads to FormClick, which
// puts the page in front back to its uncalculated look, though the flow chart stays;
// CalculateButtonClick then picks the calculation for that same page. Dispersion and principal
// components share a chain kept in the form: intensity matrix, covariance, then correlation or
// components, where a link that stands is not made again. The system itself lives in the shared
// `trans`, which has to be dimensioned before its counts are read and its matrices built.
bool structuralanalysisdetails = false;

// --- DependencyModel

void DependencyModel::settree(DependencyTree* tree)
{
    // The model does not own the tree, and its indexes carry raw node pointers. A caller about to
    // destroy a tree therefore first sets null here, so that the reset makes the view drop its
    // indexes while the nodes still exist.
    beginResetModel();
    m_tree = tree;
    endResetModel();
}

// Null for an invalid index as well as without a tree. The root of the tree is an ordinary row
// with a valid index, not Qt's invisible root, so callers treat the invalid parent separately.
DependencyTree::Node* DependencyModel::node(const QModelIndex& index) const
{
    if (m_tree == nullptr) return nullptr;
    return index.isValid() ? static_cast<DependencyTree::Node*>(index.internalPointer()) : nullptr;
}

QModelIndex DependencyModel::index(int row, int column, const QModelIndex& parent) const
{
    if (m_tree == nullptr || column != 0 || row < 0) return {};
    // The top level has exactly one row, the root node.
    if (!parent.isValid()) return row == 0 ? createIndex(0, 0, &m_tree->root()) : QModelIndex();
    const DependencyTree::Node* p = node(parent);
    // An unexpanded node gives no child indexes, in step with rowCount, which counts 0 for it. The
    // cast is harmless because negative rows were turned away above.
    if (p == nullptr || !p->expanded || static_cast<std::size_t>(row) >= p->children.size()) return {};
    return createIndex(row, 0, p->children[static_cast<std::size_t>(row)].get());
}

QModelIndex DependencyModel::parent(const QModelIndex& child) const
{
    const DependencyTree::Node* n = node(child);
    if (n == nullptr || n->parent == nullptr) return {};
    DependencyTree::Node* p = n->parent;
    // An index must be the same however it is reached, so the parent's row is its position among
    // its own siblings; the root has no siblings and is row 0, as in index().
    return createIndex(p->parent == nullptr ? 0 : static_cast<int>(p->position), 0, p);
}

int DependencyModel::rowCount(const QModelIndex& parent) const
{
    // By Qt's convention only column 0 has children.
    if (m_tree == nullptr || parent.column() > 0) return 0;
    if (!parent.isValid()) return 1;
    const DependencyTree::Node* p = node(parent);
    return p != nullptr && p->expanded ? static_cast<int>(p->children.size()) : 0;
}

QVariant DependencyModel::data(const QModelIndex& index, int role) const
{
    const DependencyTree::Node* n = node(index);
    if (n == nullptr || role != Qt::DisplayRole) return {};
    return qt(n->text);
}

// Answers from mayhavechildren, without searching for the children, so that the view can draw a
// branch sign cheaply. A node may thus show a sign and turn out to be empty once opened; fetchMore
// deals with that case.
bool DependencyModel::hasChildren(const QModelIndex& parent) const
{
    if (m_tree == nullptr) return false;
    if (!parent.isValid()) return true;
    const DependencyTree::Node* p = node(parent);
    return p != nullptr && m_tree->mayhavechildren(*p);
}

// Rows are fetched at most once per node: as soon as it is expanded, the view is told that nothing
// more will come.
bool DependencyModel::canFetchMore(const QModelIndex& parent) const
{
    const DependencyTree::Node* p = node(parent);
    return p != nullptr && !p->expanded;
}

void DependencyModel::fetchMore(const QModelIndex& parent)
{
    DependencyTree::Node* p = node(parent);
    if (p == nullptr || p->expanded) return;
    // This is where the children are really looked for; the count is needed before any row can be
    // announced.
    const int n = static_cast<int>(m_tree->children(*p).size());
    if (n == 0) {
        emit dataChanged(parent, parent);   // the node loses its branch sign
        return;
    }
    // The rows are found first and announced after: the view must not see them before
    // beginInsertRows, so they are held aside for that moment.
    auto found = std::move(p->children);
    // With the list empty, rowCount answers 0 for this node, which is what the view must find
    // before the insertion. The nodes are held by pointer, so moving the list out and back leaves
    // their addresses, and the indexes that carry them, unchanged.
    p->children.clear();
    // Qt takes the last row inclusively: three children are announced as rows 0 to 2.
    beginInsertRows(parent, 0, n - 1);
    p->children = std::move(found);
    endInsertRows();
}

// --- TStructuralAnalysisForm

namespace {

// Entries with the alternative's active number as item data; `none` first when asked.
void fillalternatives(QComboBox* box, bool none)
{
    // Without the blocker, clearing and refilling the box would send change signals for
    // half-filled lists.
    const QSignalBlocker quiet(box);
    box->clear();
    // Alternatives are numbered from 1, so 0 is free to mean "none"; calculateflowchart tests for
    // it.
    if (none) box->addItem(qt("none"), 0u);
    for (std::uint32_t a = 1; a <= trans->activealternatives; ++a) box->addItem(qt(trans->getalternativedisplayname(a)), a);
    box->setCurrentIndex(0);
}

// The buddy makes the ampersand in the caption a shortcut that moves the focus to that control.
QLabel* label(const std::string& caption, QWidget* buddy)
{
    auto* l = new QLabel(qt(caption));
    l->setBuddy(buddy);
    return l;
}

// The width follows a fixed minimum of 24 characters and not the longest entry, so a long process
// name cannot stretch the window.
QComboBox* choicebox()
{
    auto* box = new QComboBox;
    box->setMaxVisibleItems(20);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(24);
    return box;
}

// The technology matrix of the dimensioned system, built when it is not.
const Tnummatrix& technologymatrix()
{
    // The system is dimensioned before the flag is looked at, since the matrix can only be built
    // for a system whose rows and columns are settled. The reference is to the shared matrix in
    // `trans`, not to a copy.
    dimensionsystem(false);
    if (!trans->technologybuilt) trans->buildtechnologymatrix();
    return trans->technologymatrix;
}

// The same steps as technologymatrix, with the flag and the matrix of the interventions.
const Tnummatrix& interventionmatrix()
{
    dimensionsystem(false);
    if (!trans->interventionbuilt) trans->buildinterventionmatrix();
    return trans->interventionmatrix;
}

// A picture of the size the image shows, at least a small default before it is laid out.
QImage pictureof(const QWidget* image)
{
    // Both sides must exceed 50 pixels: an image of 30 x 500 is still drawn at 400 x 400.
    const QSize size = image->width() > 50 && image->height() > 50 ? image->size() : QSize(400, 400);
    QImage picture(size, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the background has to be painted before anything is
    // drawn.
    picture.fill(Qt::white);
    return picture;
}

}  // namespace

// Builds the pages first, then connects the signals, and calls FormCreate last, because that fills
// controls from every part of the window.
TStructuralAnalysisForm::TStructuralAnalysisForm(QWidget* parent, ItemFactsSource facts)
    : TZorForm(parent, "Structural analysis"), m_facts(std::move(facts))
{
    // A page of one picture or grid with its radio group on the right.
    const auto radiopage = [this](QWidget* page, QWidget* main, const std::string& title,
                                  const std::vector<std::string>& items) {
        auto* buttons = new QButtonGroup(this);
        sidelayout(page, nullptr, main, {radiogroup(title, items, buttons)});
        return buttons;
    };
    SparsityTabSheet = addpage("&Sparsity");
    SparsityImage = new PlotCanvas;
    // The button number is cast to SparsityMatrix, so these captions must keep the order of that
    // enumeration.
    SparsityRadioGroup = radiopage(SparsityTabSheet, SparsityImage, "Matrix", {"Technology", "Intervention", "Intensity"});

    StabilityTabSheet = addpage("Sta&bility");
    StabilityStringGrid = resultgrid();
    sidelayout(StabilityTabSheet, nullptr, StabilityStringGrid, {});

    DispersionTabSheet = addpage("&Dispersion");
    DispersionStringGrid = new StringGrid;
    // The button number is cast to DispersionForm, so the captions must stay in that order too; 0
    // is the covariance matrix.
    DispersionRadioGroup =
        radiopage(DispersionTabSheet, DispersionStringGrid, "Ta&bulate", {"Cov. matrix", "Cor. matrix", "Cor. > 0.9"});

    PCATabSheet = addpage("PCA");
    PCAStringGrid = new StringGrid;
    PCARadioGroup = radiopage(PCATabSheet, PCAStringGrid, "Ta&bulate", {"Lat. vect./roots", "Load./var."});
    // The page opens on button 1, the variance form, which refreshcomponents and
    // calculatecomponents both test for by this number.
    PCARadioGroup->button(1)->setChecked(true);

    // Dependencies
    DependenciesTabSheet = addpage("Depe&ndencies");
    DependenciesAlternativeComboBox = choicebox();
    DependenciesTreeView = new QTreeView;
    DependenciesTreeView->setHeaderHidden(true);
    DependenciesTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Spares the view measuring each row, which counts when a large tree is opened completely.
    DependenciesTreeView->setUniformRowHeights(true);
    // The model belongs to the form and stays attached to the view; only the tree inside it is
    // exchanged, by settree.
    DependenciesModel = new DependencyModel(this);
    DependenciesTreeView->setModel(DependenciesModel);
    OrdersSpinEdit = new QSpinBox;
    // The number of orders goes to the tree when it is calculated. The tree can grow steeply with
    // each order, hence the low upper bound and the count before Expand.
    OrdersSpinEdit->setRange(1, 6);
    OrdersSpinEdit->setValue(1);
    SuppressCheckBox = checkbox("No sleeping", true);
    ExpandButton = button("Expand", "Expand the whole tree");
    CollapseButton = button("Collapse", "Collapse the whole tree");
    auto* orders = new QWidget;
    auto* ordersrow = new QHBoxLayout(orders);
    ordersrow->setContentsMargins(0, 0, 0, 0);
    ordersrow->addWidget(label("&Orders:", OrdersSpinEdit));
    ordersrow->addWidget(OrdersSpinEdit);
    sidelayout(DependenciesTabSheet,
               filterrow({label("&Alternative", DependenciesAlternativeComboBox), DependenciesAlternativeComboBox}),
               DependenciesTreeView, {group("Tree", {orders, SuppressCheckBox, ExpandButton, CollapseButton})});

    // Functional links
    LinksTabSheet = addpage("&Functional links");
    LinksAlternativeComboBox = choicebox();
    LinksAlternativeLabel = label("&Alternative", LinksAlternativeComboBox);
    LinksProcessComboBox = choicebox();
    LinksFlowComboBox = choicebox();
    LinksFlowLabel = label("Flo&w", LinksFlowComboBox);
    LinksStringGrid = resultgrid();
    connectgrid(LinksStringGrid);
    QGroupBox* suppress = suppressbelowgroup(SuppressSpinEdit);
    GraphButton = button("&Graph", "Show a pie chart of the results");
    GotoProcessButton = button("Go to process", "Analyse the links of the process of the selected row");
    auto* choices = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{LinksAlternativeLabel, LinksAlternativeComboBox,
                                                       label("P&rocess", LinksProcessComboBox), LinksProcessComboBox,
                                                       LinksFlowLabel, LinksFlowComboBox})
        choices->addWidget(w);
    choices->addStretch(1);
    // Under the table, why it lists no partner.
    links_reason_label = new QLabel;
    links_reason_label->setWordWrap(true);
    links_reason_label->hide();
    auto* linksbody = new QWidget;
    auto* linkscolumn = new QVBoxLayout(linksbody);
    linkscolumn->setContentsMargins(0, 0, 0, 0);
    linkscolumn->addWidget(LinksStringGrid, 1);
    linkscolumn->addWidget(links_reason_label);
    sidelayout(LinksTabSheet, choices, linksbody, {suppress, group("Analyze", {GraphButton, GotoProcessButton})});

    // Flow chart
    FlowChartTabSheet = addpage("Flowchart");
    FlowChartImage = new FlowchartImage;
    FlowChartAlternativeComboBox = choicebox();
    ColorsButton = button("Colors ...", "Colour processes and economic flows of the chart");
    OptimizeButton = button("Optimize", "Arrange the boxes of the chart");
    sidelayout(FlowChartTabSheet,
               filterrow({label("&Alternative", FlowChartAlternativeComboBox), FlowChartAlternativeComboBox, ColorsButton,
                          OptimizeButton}),
               FlowChartImage, {});

    // Below the pages
    auto* calculation = group("Calculation", {calculatebutton("Start calculation")});
    body()->addLayout(filterrow({calculation}));
    buttonrow()->addWidget(printbutton());
    buttonrow()->addWidget(closebutton());
    buttonrow()->addWidget(detailsbutton(structuralanalysisdetails));

    // Every choice on a page refreshes the window, but the process of the links page, which
    // first lists its flows.
    for (QWidget* page : {SparsityTabSheet, DispersionTabSheet, PCATabSheet, DependenciesTabSheet, LinksTabSheet,
                          FlowChartTabSheet})
        refreshonchange(page, {LinksProcessComboBox});
    // `activated` is sent only for a choice by the user, so setting the process from code does not
    // start this handler. LinksProcessComboBoxChange must then be called by hand, as
    // GotoProcessButtonClick does.
    connect(LinksProcessComboBox, &QComboBox::activated, this, [this] { guarded([this] { LinksProcessComboBoxChange(); }); });
    connect(OrdersSpinEdit, &QSpinBox::valueChanged, this, [this] { guarded([this] { FormClick(); }); });
    // Unlike `activated`, valueChanged is also sent when code sets the value; the places that do
    // so block the signal first.
    connect(SuppressSpinEdit, &QSpinBox::valueChanged, this, [this] { guarded([this] { SuppressSpinEditChange(); }); });
    onclick(GraphButton, [this] {
        if (GraphButton->isEnabled()) GraphButtonClick();
    });
    onclick(GotoProcessButton, [this] { GotoProcessButtonClick(); });
    onclick(ExpandButton, [this] { ExpandButtonClick(); });
    onclick(CollapseButton, [this] { CollapseButtonClick(); });
    onclick(OptimizeButton, [this] { OptimizeButtonClick(); });
    onclick(ColorsButton, [this] { ColorsButtonClick(); });

    resize(900, 640);
    // A function that is already set is left alone. The one given here looks at `status` when it
    // is called, not now, and gives an empty memory if there is none at that moment.
    if (!printmemory)
        printmemory = [] {
            return status != nullptr ? PrintMemory{&status->outputfilename, &status->outputappend} : PrintMemory{};
        };
    FormCreate();
}

TStructuralAnalysisForm::~TStructuralAnalysisForm() = default;

void TStructuralAnalysisForm::FormCreate()
{
    if (programsettings != nullptr && programsettings->fullsize) setWindowState(windowState() | Qt::WindowMaximized);
    // Must come before the lists are filled: they run up to trans->activealternatives and
    // trans->columns.
    dimensionsystem(false);
    m_intensitybuilt = false;
    showpage(SparsityTabSheet);
    fillalternatives(DependenciesAlternativeComboBox, false);
    fillalternatives(LinksAlternativeComboBox, false);
    // Only the flow chart offers "none", which clears the chart when calculated.
    fillalternatives(FlowChartAlternativeComboBox, true);
    {
        const QSignalBlocker quiet(LinksProcessComboBox);
        LinksProcessComboBox->clear();
        // The item data is the column number, from 1, which numberof reads back; the position in
        // the list is one lower.
        for (std::uint32_t j = 1; j <= trans->columns; ++j) LinksProcessComboBox->addItem(qt(trans->getcolumndisplayname(j)), j);
    }
    // This list runs parallel to the entries of the flow box. It stays empty until refreshlinks
    // has filled both.
    m_linksflowrows.clear();
    {
        // A signal here would run SuppressSpinEditChange, and with it FormClick, before the
        // setting up is finished.
        const QSignalBlocker quiet(SuppressSpinEdit);
        SuppressSpinEdit->setValue(sessionsettings->suppressbelow);
    }
    FlowChartImage->chart().clear();
    // The colour tables are sized by the lists; a list that does not exist counts as 0 entries.
    colours = FlowchartColours::forlists(processes != nullptr ? processes->count : 0,
                                         economicflows != nullptr ? economicflows->count : 0,
                                         stages != nullptr ? stages->count : 0);
    // The variable outlives the window, so it is set anew for each one: details start shown only
    // in view mode 2, whatever was chosen in an earlier window.
    structuralanalysisdetails = programsettings != nullptr && programsettings->viewmode == 2;
}

void TStructuralAnalysisForm::FormShow()
{
    if (programsettings != nullptr && programsettings->fullsize) setWindowState(windowState() | Qt::WindowMaximized);
    // The contribution window's opening calculated the links; the showing does not empty them.
    if (std::exchange(m_keep, false)) return;
    FormClick();
}

void TStructuralAnalysisForm::showtable(StringGrid* grid, const MatrixTable& table)
{
    // The flows' names in a first column that keeps its place; a large table is made as it is drawn.
    ResultTableStyle style;
    style.labelwidth = 160;
    style.autowidth = programsettings != nullptr && programsettings->autowidth;
    showmatrixtable(grid, table, style);
}

// Follows setData on the stability and links grids, whose widths are fitted to the contents only
// when the program settings ask for it.
void TStructuralAnalysisForm::gridlook(StringGrid* grid)
{
    const bool fit = programsettings != nullptr && programsettings->autowidth;
    formatgrid(grid, gridflag::nofixedcol | (fit ? gridflag::fitwidths : 0));
}

// Gives 0 when nothing is selected, the same number that "none" carries. Real alternatives and
// columns start at 1, so callers can take 0 as no choice.
std::uint32_t TStructuralAnalysisForm::numberof(const QComboBox* box)
{
    return box->currentIndex() < 0 ? 0 : box->currentData().toUInt();
}

// Flow e gets position e - 1, so the names stand in the numbering order of the flows, as the
// dispersion and component tables expect.
std::vector<std::string> TStructuralAnalysisForm::flownames() const
{
    std::vector<std::string> names;
    for (std::uint32_t e = 1; e <= trans->input.environmentalflows; ++e)
        names.push_back(m_facts('E', static_cast<std::int32_t>(e)).displayname);
    return names;
}

void TStructuralAnalysisForm::FormClick()
{
    const bool details = showdetails();
    // In the links-only window the other pages were hidden on purpose; switching the details must
    // not bring them back.
    if (!m_linksonly)
        for (QWidget* page : {StabilityTabSheet, DispersionTabSheet, PCATabSheet, FlowChartTabSheet})
            setpagevisible(page, details);
    // Hiding the details can take away the page in front. The window then falls back to a page
    // that stays visible in its mode, before the code below asks which page is active.
    if (!pagevisible(activepage())) showpage(m_linksonly ? LinksTabSheet : SparsityTabSheet);
    CalculateButton->setText(qt("Calculate"));
    // What is on the page from here on is only a heading, names or axes, so printing and the pie
    // wait for the next calculation.
    PrintButton->setEnabled(false);
    GraphButton->setEnabled(false);

    QWidget* page = activepage();
    if (page == SparsityTabSheet) {
        refreshsparsity();
    } else if (page == StabilityTabSheet) {
        StabilityStringGrid->setData(stabilitytable(nullptr));
        gridlook(StabilityStringGrid);
    } else if (page == DispersionTabSheet) {
        refreshdispersion();
    } else if (page == PCATabSheet) {
        refreshcomponents();
    } else if (page == DependenciesTabSheet) {
        // The model lets go of the tree before the tree is destroyed; in the other order the view
        // would hold pointers to freed nodes.
        DependenciesModel->settree(nullptr);
        m_tree.reset();
        ExpandButton->setEnabled(false);
        CollapseButton->setEnabled(false);
    } else if (page == LinksTabSheet) {
        refreshlinks();
    }
    // The flow chart stays as it is: only its Calculate rebuilds it.
}

SparsityMatrix TStructuralAnalysisForm::sparsitymatrix() const
{
    // checkedId is -1 when no button is checked; the bound turns that into 0, the technology
    // matrix, instead of a value outside the enumeration.
    return static_cast<SparsityMatrix>(std::max(0, SparsityRadioGroup->checkedId()));
}

void TStructuralAnalysisForm::refreshsparsity()
{
    QImage picture = pictureof(SparsityImage);
    QtCanvas canvas(picture);
    // Needs only the sizes and titles, so no matrix is built and no system solved just to turn to
    // this page.
    drawsparsity(canvas, sparsityaxes(sparsitymatrix()), false);
    SparsityImage->setimage(std::move(picture));
}

void TStructuralAnalysisForm::refreshdispersion()
{
    // Without a matrix the table holds only names, so the form passed makes no difference here.
    showtable(DispersionStringGrid, dispersiontable(flownames(), nullptr, DispersionForm::covariance));
}

void TStructuralAnalysisForm::refreshcomponents()
{
    showtable(PCAStringGrid, componenttable(flownames(), nullptr, PCARadioGroup->checkedId() == 1));
}

// True means the caller has to stop: the user has been told and the window has already moved to
// the sparsity page, which works without alternatives.
bool TStructuralAnalysisForm::noalternatives()
{
    if (trans->activealternatives > 0) return false;
    showinformation("No alternatives defined");
    showpage(SparsityTabSheet);
    refreshsparsity();
    return true;
}

void TStructuralAnalysisForm::refreshlinks()
{
    if (noalternatives()) return;
    const BusyCursor busy;
    // Remembers the chosen flow by its row in A and not by its position, because the list may be
    // different after refilling. Rows count from 1, so 0 matches nothing and leads to the first
    // flow. It is read before the box is cleared, which would lose it.
    const std::uint32_t before = LinksFlowComboBox->currentIndex() >= 0 &&
                                         static_cast<std::size_t>(LinksFlowComboBox->currentIndex()) < m_linksflowrows.size()
                                     ? m_linksflowrows[static_cast<std::size_t>(LinksFlowComboBox->currentIndex())]
                                     : 0;
    const QSignalBlocker quiet(LinksFlowComboBox);
    LinksFlowComboBox->clear();
    m_linksflowrows.clear();
    // linkflowsof judges by the sign of the entries of A, so the matrix has to be built before the
    // flows can be listed.
    technologymatrix();
    const std::uint32_t column = numberof(LinksProcessComboBox);
    const LinkFlows flows = linkflowsof(column);
    m_linksflowrows = flows.rows;
    for (const std::string& name : flows.names) LinksFlowComboBox->addItem(qt(name));
    // With rows 3, 7 and 9 and flow 7 chosen before, entry 1 is selected again; a flow the process
    // does not have leaves entry 0.
    int selected = 0;
    for (std::size_t k = 0; k < flows.rows.size(); ++k)
        if (flows.rows[k] == before) selected = static_cast<int>(k);
    // -1 for a process without functional flows is the state that calculatelinks recognises and
    // explains.
    LinksFlowComboBox->setCurrentIndex(flows.rows.empty() ? -1 : selected);
    // With one flow or none there is nothing to choose, so the box only shows it.
    const bool several = flows.rows.size() > 1;
    LinksFlowComboBox->setEnabled(several);
    LinksFlowLabel->setEnabled(several);
    LinksStringGrid->setData(linksheading(flows.rows.empty() ? 0 : flows.rows[static_cast<std::size_t>(selected)]));
    gridlook(LinksStringGrid);
    GotoProcessButton->setEnabled(false);
    showlinksreason({});
}

void TStructuralAnalysisForm::showlinksreason(const std::string& reason)
{
    links_reason_label->setText(qt(reason));
    // A hidden label takes no room in the layout, so without a reason the grid gets the full
    // height.
    links_reason_label->setVisible(!reason.empty());
}

void TStructuralAnalysisForm::LinksProcessComboBoxChange()
{
    {
        // Clearing the choice makes refreshlinks remember row 0. Otherwise a flow that both
        // processes share would stay selected in place of the first one.
        const QSignalBlocker quiet(LinksFlowComboBox);
        LinksFlowComboBox->setCurrentIndex(-1);   // the first flow of the new process
    }
    FormClick();
}

void TStructuralAnalysisForm::SuppressSpinEditChange()
{
    // The limit is kept in the session settings, and calculatelinks takes it from there; it has to
    // be stored before the page is refreshed.
    sessionsettings->suppressbelow = SuppressSpinEdit->value();
    FormClick();
}

// Called as the last step of each successful calculation. A cancelled or failed one returns
// earlier and leaves the caption "Calculate".
void TStructuralAnalysisForm::calculated()
{
    CalculateButton->setText(qt("Recalculate"));
}

void TStructuralAnalysisForm::CalculateButtonClick()
{
    const HeldReports held;   // a report of the solve comes once the page shows what it explains
    QWidget* page = activepage();
    if (page == SparsityTabSheet) calculatesparsity();
    else if (page == StabilityTabSheet) calculatestability();
    else if (page == DispersionTabSheet) calculatedispersion();
    else if (page == PCATabSheet) calculatecomponents();
    else if (page == DependenciesTabSheet) calculatedependencies();
    else if (page == LinksTabSheet) calculatelinks();
    else if (page == FlowChartTabSheet) calculateflowchart();
}

// Brings the system to a solution and the transposed intensity matrix into m_intensity. False
// means stop without a further message: the user has been told there is no solution, has declined
// the work or has cancelled.
bool TStructuralAnalysisForm::readyintensity()
{
    // No alternative is named (0), since the intensity matrix follows from the technology and
    // intervention matrices and not from a final demand.
    if (!solvewithprogress(0)) {
        nosolution();
        return false;
    }
    // The dense tables of a very large system are made only when the user agrees.
    const bool components = activepage() == PCATabSheet;
    // Counts only the tables that the page needs and that do not stand yet. When the covariance
    // matrix was made on the dispersion page, turning to principal components adds only the
    // components to the estimate.
    const DenseWork work = intensitywork(trans->rows, trans->input.environmentalflows, trans->technologymatrix.countnonzero(),
                                         !m_intensitybuilt, (components || activepage() == DispersionTabSheet) && !m_covariance,
                                         components && !m_components);
    if (largework(work) && !askconfirmation(largeworkquestion(work, trans->rows, trans->input.environmentalflows)))
        return false;
    // Comes after the question, because the covariance matrix or the components may still be large
    // work when the intensity matrix is already there.
    if (m_intensitybuilt) return true;
    bool done = false;
    inprogress(Tresults::intensityprogresstext(), [&] {
        WorkSteps steps(progressform, Tresults::intensityprogresstext(), trans->input.environmentalflows);
        done = buildtransposedintensity(m_intensity, &steps);
    });
    // After a cancel the flag stays false, so a partly filled m_intensity is not used and the next
    // attempt starts afresh.
    m_intensitybuilt = done;
    return done;
}

bool TStructuralAnalysisForm::readycovariance()
{
    // Asked even when the covariance matrix stands, because this call also solves the system and
    // puts the question about the components.
    if (!readyintensity()) return false;
    if (m_covariance) return true;
    // Filled apart and moved into the member only when complete; a cancel or an exception leaves
    // the member empty, which means not made.
    SquareTable covariance;
    bool done = false;
    inprogress("Constructing covariance matrix", [&] {
        WorkSteps steps(progressform, "Constructing covariance matrix", covariancesteps(m_intensity.rows));
        try {
            done = covarianceof(m_intensity, covariance, &steps);
        } catch (const std::bad_alloc&) {
            // As a double the square cannot overflow an integer. For 10,000 flows it gives 10,000
            // x 10,000 x 8 bytes, about 763 MB.
            const double flows = m_intensity.columns;
            throw EOutOfMemory(outofmemorytext("the covariance matrix of " + std::to_string(m_intensity.columns) +
                                               " environmental flows (" +
                                               format_general(flows * flows * sizeof(double) / 1048576.0, 3, '.') + " MB)"));
        }
    });
    if (done) m_covariance = std::move(covariance);
    return done;
}

void TStructuralAnalysisForm::calculatesparsity()
{
    const SparsityMatrix matrix = sparsitymatrix();
    // Only the intensity matrix needs a solved system; the other two can be drawn for a system
    // that has no solution.
    if (matrix == SparsityMatrix::intensity && !readyintensity()) return;
    QImage picture = pictureof(SparsityImage);
    bool drawn = false;
    inprogress(matrix == SparsityMatrix::intervention ? "Constructing intervention matrix" : "Constructing technology matrix", [&] {
        // The technology or intervention matrix is built inside this expression if it does not
        // stand yet, which is why the progress window is already open. Its entries are laid on
        // axes of the full system, as the used part may be smaller.
        const SparsitySource source =
            matrix == SparsityMatrix::intensity      ? intensitysparsity(m_intensity)
            : matrix == SparsityMatrix::intervention ? sparsityof(interventionmatrix(), sparsityaxes(matrix))
                                                     : sparsityof(technologymatrix(), sparsityaxes(matrix));
        QtCanvas canvas(picture);
        WorkSteps steps(progressform, "Drawing graph", source.rows);
        drawn = drawsparsity(canvas, source, true, &steps);
    });
    // The drawing went to a separate picture, so after a cancel the page still shows what it had.
    if (!drawn) return;
    SparsityImage->setimage(std::move(picture));
    PrintButton->setEnabled(true);
    calculated();
}

void TStructuralAnalysisForm::calculatestability()
{
    StabilityValues values;
    inprogress("Constructing technology matrix", [&] {
        const Tnummatrix& a = technologymatrix();
        // The matrix comes first, because its used columns give the number of steps.
        WorkSteps steps(progressform, "", a.usedcolumns);   // the computation says what it works on
        // The dense decompositions of a system of a few hundred processes poll no Cancel.
        const KeepWindowAlive alive(progressform);
        try {
            values = stabilityof(a, &steps);
        } catch (const std::bad_alloc&) {
            throw EOutOfMemory(outofmemorytext("the determinant and the condition numbers of the technology matrix (" +
                                               std::to_string(a.usedrows) + " x " + std::to_string(a.usedcolumns) + ")"));
        }
    });
    // The page keeps its empty table after a cancel. A value that merely could not be computed
    // does not end up here; it gets its own mark in the table.
    if (values.cancelled) return;
    StabilityStringGrid->setData(stabilitytable(&values));
    gridlook(StabilityStringGrid);
    PrintButton->setEnabled(true);
    calculated();
}

void TStructuralAnalysisForm::calculatedispersion()
{
    if (!readycovariance()) return;
    const int form = DispersionRadioGroup->checkedId();
    const SquareTable* matrix = &*m_covariance;
    // Forms 1 and 2 use the same correlation matrix, derived from the covariance matrix once and
    // then kept; "Cor. > 0.9" only leaves cells empty when the table is shown.
    if (form != 0) {
        if (!m_correlation) {
            SquareTable correlation;
            correlationof(*m_covariance, correlation);
            m_correlation = std::move(correlation);
        }
        matrix = &*m_correlation;
    }
    showtable(DispersionStringGrid, dispersiontable(flownames(), matrix, static_cast<DispersionForm>(form)));
    PrintButton->setEnabled(true);
    calculated();
}

void TStructuralAnalysisForm::calculatecomponents()
{
    if (!readycovariance()) return;
    if (!m_components) {
        Components components;
        bool done = false;
        // A false `done` can mean a cancel or an iteration that did not converge. The first ends
        // quietly, the second is raised as an error, so they have to be told apart.
        bool cancelled = false;
        inprogress("Constructing principal components", [&] {
            WorkSteps steps(progressform, "Constructing principal components", 2 * m_covariance->n);
            try {
                done = principalcomponents(*m_covariance, components, &steps);
            } catch (const std::bad_alloc&) {
                throw EOutOfMemory(outofmemorytext("the principal components of " + std::to_string(m_covariance->n) +
                                                   " environmental flows"));
            }
            // Copied out here because `steps` ends with this block.
            cancelled = steps.cancelled();
        });
        if (cancelled) return;
        if (!done) throw EInvalidOp(errortext::too_many_iterations);
        m_components = std::move(components);
    }
    const bool variance = PCARadioGroup->checkedId() == 1;
    // The variance form is derived once and kept beside the plain components, so switching between
    // the two radio buttons repeats no decomposition.
    if (variance && !m_variance) m_variance = componentform(*m_components, true);
    showtable(PCAStringGrid, componenttable(flownames(), variance ? &*m_variance : &*m_components, variance));
    PrintButton->setEnabled(true);
    calculated();
}

void TStructuralAnalysisForm::calculatedependencies()
{
    if (noalternatives()) return;
    const std::uint32_t q = numberof(DependenciesAlternativeComboBox);
    const bool nosleeping = SuppressCheckBox->isChecked();
    // With "No sleeping" the tree needs the solution of this alternative. Without it, the
    // technology matrix and the final demand are enough, so the tree can be made for a system that
    // cannot be solved.
    if (nosleeping) {
        if (!solvewithprogress(q)) {
            nosolution();
            return;
        }
    } else {
        inprogress("Constructing technology matrix", [q] {
            technologymatrix();
            // The demand is set again only when none is set or it belongs to another alternative.
            if (!trans->demandset || trans->demandalternative != q) trans->setfinaldemand(q);
        });
    }
    const BusyCursor busy;
    // The assignment below destroys the old tree, so the model is detached first and given the new
    // one afterwards.
    DependenciesModel->settree(nullptr);
    m_tree = std::make_unique<DependencyTree>(trans->getalternativedisplayname(q), nosleeping, OrdersSpinEdit->value());
    DependenciesModel->settree(m_tree.get());
    // Opens the root so that the first level shows at once; deeper nodes are looked for when they
    // are opened.
    DependenciesTreeView->expand(DependenciesModel->index(0, 0));
    ExpandButton->setEnabled(true);
    CollapseButton->setEnabled(true);
    calculated();
}

void TStructuralAnalysisForm::ExpandButtonClick()
{
    if (m_tree == nullptr) return;
    // The whole tree of a large system at several orders outgrows the memory: counted first.
    const double nodes = m_tree->wholesize();
    if (nodes > largetree && !askconfirmation(largetreequestion(nodes))) return;
    // Level by level, each node looked for as it is opened; Cancel stops where it is.
    inprogress("Expanding tree", [this] {
        // The total is 0 because the walk does not know beforehand how many steps it will take.
        WorkSteps steps(progressform, "Expanding tree", 0);
        // Taking from the front and adding at the back opens the tree level by level, so after a
        // cancel the upper levels are complete. The waiting indexes stay usable: rows are inserted
        // only under the node just taken, which changes neither the row nor the address of the
        // others.
        std::deque<QModelIndex> open{DependenciesModel->index(0, 0)};
        while (!open.empty() && steps.going()) {
            const QModelIndex index = open.front();
            open.pop_front();
            DependenciesTreeView->expand(index);
            // The view may not have fetched the rows yet. Until they are fetched rowCount answers
            // 0, and the walk would stop at this node.
            if (DependenciesModel->canFetchMore(index)) DependenciesModel->fetchMore(index);
            for (int r = 0; r < DependenciesModel->rowCount(index); ++r) open.push_back(DependenciesModel->index(r, 0, index));
        }
    });
}

// Only the view closes; the model keeps the nodes it has found, so opening them again needs no new
// search.
void TStructuralAnalysisForm::CollapseButtonClick() { DependenciesTreeView->collapseAll(); }

void TStructuralAnalysisForm::calculatelinks()
{
    {
        // Shows the limit the table is about to use. With the signal on, a changed value would run
        // FormClick in the middle of the calculation.
        const QSignalBlocker quiet(SuppressSpinEdit);
        SuppressSpinEdit->setValue(sessionsettings->suppressbelow);
    }
    if (noalternatives()) return;
    const std::uint32_t q = numberof(LinksAlternativeComboBox);
    if (!solvewithprogress(q)) {
        nosolution();
        return;
    }
    const BusyCursor busy;
    const int flow = LinksFlowComboBox->currentIndex();
    // The position in the box is a position in m_linksflowrows, so refreshlinks must have run for
    // this process. No valid position means a process without a functional flow, and the reason is
    // shown in place of a table.
    if (flow < 0 || static_cast<std::size_t>(flow) >= m_linksflowrows.size()) {
        showlinksreason(nofunctionalflowreason(numberof(LinksProcessComboBox)));
        return;
    }
    const std::uint32_t row = m_linksflowrows[static_cast<std::size_t>(flow)];
    LinksFlowLabel->setText(qt(linksflowcaption(row)));
    const LinksTable table = functionallinks(q, numberof(LinksProcessComboBox), row, sessionsettings->suppressbelow);
    LinksStringGrid->setData(table.grid);
    showlinksreason(table.reason);
    gridlook(LinksStringGrid);
    PrintButton->setEnabled(true);
    // `partners` leaves out the heading and the closing row, so the pie is offered only when there
    // is something to slice.
    GraphButton->setEnabled(table.partners > 0);
    const GridData& g = LinksStringGrid->griddata();
    // Row 0 is the heading, so the first partner counts as selected when the cursor stands there.
    // Final demand and the closing "All" name no process of the list, and the button stays off for
    // them. The row count is tested first, before the cell is read.
    const int selected = std::max(1, g.Row);
    GotoProcessButton->setEnabled(selected < g.RowCount() && LinksProcessComboBox->findText(qt(g.Cells[0][selected])) >= 0);
    calculated();
}

void TStructuralAnalysisForm::GraphButtonClick()
{
    const LinksPie pie = linkspie(LinksStringGrid->griddata());
    if (pie.values.empty()) return;
    Tnumvector values(static_cast<std::uint32_t>(pie.values.size()));
    Tstrvector labels(static_cast<std::uint32_t>(pie.labels.size()));
    values.setsize(static_cast<std::uint32_t>(pie.values.size()));
    labels.setsize(static_cast<std::uint32_t>(pie.labels.size()));
    // These vectors count from 1 and the std::vector from 0: element 1 takes pie.values[0].
    for (std::uint32_t k = 1; k <= pie.values.size(); ++k) {
        values.setelement(k, pie.values[k - 1]);
        labels.setelement(k, pie.labels[k - 1]);
    }
    piechart(values, labels, str(LinksAlternativeComboBox->currentText()) + " - " + str(LinksProcessComboBox->currentText()),
             "Structural analysis - Functional links");
}

void TStructuralAnalysisForm::GotoProcessButtonClick()
{
    const GridData& g = LinksStringGrid->griddata();
    // The heading row is not a partner, and the cursor may lie beyond a table that has become
    // shorter.
    if (g.Row < 1 || g.Row >= g.RowCount()) return;
    // A partner is found by its display name. A row that is no process, such as "All", gives -1
    // and nothing happens.
    const int entry = LinksProcessComboBox->findText(qt(g.Cells[0][g.Row]));
    if (entry < 0) return;
    {
        const QSignalBlocker quiet(LinksProcessComboBox);
        LinksProcessComboBox->setCurrentIndex(entry);
    }
    // A copy, because `g` refers to the data of the very grid that is about to be replaced. Cut to
    // one row, it leaves only the heading.
    GridData heading = g;
    heading.setRowCount(1);
    LinksStringGrid->setData(heading);
    gridlook(LinksStringGrid);
    // Lists the flows of the new process and selects the first; the calculation that follows needs
    // that list.
    LinksProcessComboBoxChange();
    CalculateButtonClick();
}

void TStructuralAnalysisForm::griddoubleclick(StringGrid* grid, int /*col*/, int row)
{
    // A double click does what the button does and so obeys its state; the heading row is left
    // out.
    if (grid != LinksStringGrid || row < 1 || !GotoProcessButton->isEnabled()) return;
    GridData& g = LinksStringGrid->griddata();
    // GotoProcessButtonClick goes by the current row of the grid, so the clicked row is made
    // current first.
    g.Row = row;
    GotoProcessButtonClick();
}

void TStructuralAnalysisForm::calculateflowchart()
{
    const std::uint32_t a = numberof(FlowChartAlternativeComboBox);
    Tflowchart& chart = FlowChartImage->chart();
    ChartSystem system;
    if (a != 0) {
        // An alternative without a solution is not drawn from the scaling factors of another.
        if (!solvewithprogress(a)) {
            chart.clear();
            m_boxofcolumn.clear();
            FlowChartImage->update();
            nosolution();
            return;
        }
        system = calculatedsystem(colours);
        const std::uint32_t boxes = countchartboxes(system);
        // Asked before anything is cleared: after a No the old chart is still there.
        if (boxes > largechart && !askconfirmation(largechartquestion(boxes))) return;
    }
    chart.clear();
    m_boxofcolumn.clear();
    bool done = true;
    // For "none" nothing is added, and the steps below draw an empty chart.
    if (a != 0)
        inprogress("Adding processes", [&] {
            // Two steps are counted for each column of the system.
            WorkSteps steps(progressform, "Adding processes", 2 * system.columns);
            done = buildflowchart(chart, system, m_boxofcolumn, &steps);
        });
    if (!done) {
        FlowChartImage->update();   // empty, as the clearing left it
        return;
    }
    // The boxes get their places before they are drawn, and the widget is repainted last, when the
    // picture is complete.
    chart.clearimage();
    chart.gridlayout();
    chart.draw();
    FlowChartImage->update();
    PrintButton->setEnabled(true);
    calculated();
}

void TStructuralAnalysisForm::OptimizeButtonClick()
{
    Tflowchart& chart = FlowChartImage->chart();
    const std::uint32_t a = numberof(FlowChartAlternativeComboBox);
    if (a == 0) {
        chart.optimizelayout();
    } else {
        // The tree is laid out from the process that delivers the chosen alternative. If that
        // process has no box the result is 0 and the boxes stay where they are.
        const std::uint32_t root = processbox(deliveringprocess(a), m_boxofcolumn);
        if (root != 0) chart.treelayout(root);
    }
    chart.draw();
    FlowChartImage->update();
}

void TStructuralAnalysisForm::ColorsButtonClick()
{
    {
        TColorsForm dialog(this, colours);
        dialog.exec();
    }
    // Draws again without a new layout, so the boxes keep the places the user or Optimize gave
    // them.
    FlowChartImage->chart().draw();
    FlowChartImage->update();
}

void TStructuralAnalysisForm::PrintButtonClick()
{
    // The dependencies page has no branch here; its calculation leaves the print button disabled.
    QWidget* page = activepage();
    if (page == SparsityTabSheet || page == FlowChartTabSheet) {
        // Copying a QImage shares its pixels, so even a large chart costs little here.
        const QImage picture = page == SparsityTabSheet ? SparsityImage->image : FlowChartImage->picture;
        printwith([&picture](TOutputForm& form) { form.writeimage(picture); }, 1);
    } else if (page == StabilityTabSheet) {
        printgrid({}, StabilityStringGrid);
    } else if (page == DispersionTabSheet) {
        printgrid({}, DispersionStringGrid);
    } else if (page == PCATabSheet) {
        printgrid({}, PCAStringGrid);
    } else if (page == LinksTabSheet) {
        // The choices are on the window and not in the grid, so they are printed above it,
        // together with the reason when no partner is listed.
        std::vector<std::string> heading{"Alternative = " + str(LinksAlternativeComboBox->currentText()),
                                         "Process = " + str(LinksProcessComboBox->currentText()),
                                         "Flow = " + str(LinksFlowComboBox->currentText())};
        if (!links_reason_label->text().isEmpty()) heading.push_back(str(links_reason_label->text()));
        printgrid(heading, LinksStringGrid);
    }
}

void TStructuralAnalysisForm::showlinksonly(std::uint32_t alternative, const std::string& process)
{
    // FormClick looks at this flag to decide which pages may be visible, so it is set before the
    // first refresh.
    m_linksonly = true;
    for (QWidget* page : {SparsityTabSheet, StabilityTabSheet, DispersionTabSheet, PCATabSheet, DependenciesTabSheet,
                          FlowChartTabSheet})
        setpagevisible(page, false);
    showpage(LinksTabSheet);
    const int entry = LinksAlternativeComboBox->findData(alternative);
    // An alternative that is not in the list falls back to the first one, and the box is locked
    // because the caller has made the choice.
    LinksAlternativeComboBox->setCurrentIndex(entry >= 0 ? entry : 0);
    LinksAlternativeComboBox->setEnabled(false);
    LinksAlternativeLabel->setEnabled(false);
    if (!process.empty()) {
        const int p = LinksProcessComboBox->findText(qt(process));
        // An unknown process name leaves the first process selected. No handler runs for this
        // change, so the caller has to call FormClick to list the flows.
        if (p >= 0) LinksProcessComboBox->setCurrentIndex(p);
    }
}

void showstructuralanalysis()
{
    // The form lives only for this call, and the matrices and tables it keeps go with it.
    TStructuralAnalysisForm form(ownerwindow());
    form.FormClick();
    form.exec();
}

void showfunctionallinks(const FunctionalLinksRequest& request)
{
    TStructuralAnalysisForm form(ownerwindow());
    // The order matters: the page and process are chosen, FormClick lists the flows of that
    // process, and the calculation reads that list. keepcalculation then stops the showing in exec
    // from emptying the finished table.
    form.showlinksonly(request.alternative, request.process);
    form.FormClick();
    form.CalculateButtonClick();
    form.keepcalculation();
    form.CloseButton->setFocus();
    form.exec();
}
