// analysis/structuralform.h: the window "Structural analysis" (TStructuralAnalysisForm): the
// structure of the solved system on seven pages, each filled by its own Calculate: the sparsity
// of the technology, intervention or intensity matrix, the stability of the technology matrix,
// the dispersion and principal components of the intensity matrix, the dependency tree of an
// alternative, the partners of one functional flow of one process, and the flow chart of an
// alternative with its colours. What the pages show is made by analysis/structural.h,
// analysis/dependencytree.h and analysis/flowchartpage.h; the window reads its controls, calls
// them and fills its controls.
#pragma once

#include "analysis/analysishooks.h"
#include "analysis/dependencytree.h"
#include "analysis/flowchartpage.h"
#include "analysis/structural.h"
#include "analysis/structuralmath.h"
#include "calc/inventorytables.h"
#include "toolkit/zorform.h"

#include <QAbstractItemModel>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class FlowchartImage;
class PlotCanvas;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTreeView;
class StringGrid;

// The details mode of the window for the program run; set afresh at every creation.
extern bool structuralanalysisdetails;

// The dependency tree as the tree view shows it: a node's children are looked for when the
// view first opens it.
class DependencyModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit DependencyModel(QObject* parent = nullptr) : QAbstractItemModel(parent) {}
    // Shows the tree (not owned; nullptr: nothing).
    void settree(DependencyTree* tree);
    DependencyTree* tree() const { return m_tree; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override { return parent.column() > 0 ? 0 : 1; }
    QVariant data(const QModelIndex& index, int role) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    DependencyTree::Node* node(const QModelIndex& index) const;
    DependencyTree* m_tree = nullptr;
};

class TStructuralAnalysisForm : public TZorForm {
    Q_OBJECT
public:
    explicit TStructuralAnalysisForm(QWidget* parent = nullptr, ItemFactsSource facts = projectitemfacts);
    ~TStructuralAnalysisForm() override;

    QWidget* SparsityTabSheet;
    QWidget* StabilityTabSheet;
    QWidget* DispersionTabSheet;
    QWidget* PCATabSheet;
    QWidget* DependenciesTabSheet;
    QWidget* LinksTabSheet;
    QWidget* FlowChartTabSheet;

    PlotCanvas* SparsityImage;
    QButtonGroup* SparsityRadioGroup;     // "Technology", "Intervention", "Intensity"
    StringGrid* StabilityStringGrid;
    StringGrid* DispersionStringGrid;
    QButtonGroup* DispersionRadioGroup;   // "Cov. matrix", "Cor. matrix", "Cor. > 0.9"
    StringGrid* PCAStringGrid;
    QButtonGroup* PCARadioGroup;          // "Lat. vect./roots", "Load./var."

    QComboBox* DependenciesAlternativeComboBox;
    QTreeView* DependenciesTreeView;
    DependencyModel* DependenciesModel;
    QSpinBox* OrdersSpinEdit;
    QCheckBox* SuppressCheckBox;          // "No sleeping"
    QPushButton* ExpandButton;
    QPushButton* CollapseButton;

    QLabel* LinksAlternativeLabel;
    QComboBox* LinksAlternativeComboBox;
    QComboBox* LinksProcessComboBox;
    QLabel* LinksFlowLabel;
    QComboBox* LinksFlowComboBox;
    StringGrid* LinksStringGrid;
    QSpinBox* SuppressSpinEdit;
    QPushButton* GraphButton;
    QPushButton* GotoProcessButton;
    // Under the links table: why it lists no partner.
    QLabel* links_reason_label;

    FlowchartImage* FlowChartImage;
    QComboBox* FlowChartAlternativeComboBox;   // "none", then the alternatives
    QPushButton* ColorsButton;
    QPushButton* OptimizeButton;

    // The colour codes of the flow chart, by item number; all 0 at every opening.
    FlowchartColours colours;

    void FormShow() override;
    void FormClick() override;
    void CalculateButtonClick() override;
    void PrintButtonClick() override;
    void LinksProcessComboBoxChange();
    void SuppressSpinEditChange();
    void GraphButtonClick();
    void GotoProcessButtonClick();
    void ExpandButtonClick();
    void CollapseButtonClick();
    void OptimizeButtonClick();
    void ColorsButtonClick();
    // A double click on a data row of the links grid runs Go to process while it is enabled.
    void griddoubleclick(StringGrid* grid, int col, int row) override;

    // The contribution window's opening: only the links page, the alternative (active number;
    // the first when it names none) fixed, and the process of that combo entry text chosen.
    void showlinksonly(std::uint32_t alternative, const std::string& process);
    // The opener calculated the page: the refresh of the showing keeps the table.
    void keepcalculation() { m_keep = true; }

private:
    void FormCreate();
    void refreshsparsity();
    void refreshdispersion();
    void refreshcomponents();
    void refreshlinks();
    void showlinksreason(const std::string& reason);
    bool noalternatives();
    void calculated();
    void calculatesparsity();
    void calculatestability();
    void calculatedispersion();
    void calculatecomponents();
    void calculatedependencies();
    void calculatelinks();
    void calculateflowchart();
    // The number of the entry chosen in a combo: an alternative's active number (0 for
    // "none"), a column of A.
    static std::uint32_t numberof(const QComboBox* box);
    // The intensity matrix transposed and its covariance, made once per opening; false when
    // the system has no solution (the diagnosis was offered) or the user cancelled.
    bool readyintensity();
    bool readycovariance();
    std::vector<std::string> flownames() const;
    static void gridlook(StringGrid* grid);
    static void showtable(StringGrid* grid, const MatrixTable& table);
    SparsityMatrix sparsitymatrix() const;

    ItemFactsSource m_facts;
    bool m_linksonly = false;
    bool m_keep = false;
    std::vector<std::uint32_t> m_linksflowrows;   // the row of A of each flow entry
    ColumnTable m_intensity;                      // Z transposed
    bool m_intensitybuilt = false;
    std::optional<SquareTable> m_covariance;
    std::optional<SquareTable> m_correlation;
    std::optional<Components> m_components;
    std::optional<Components> m_variance;
    std::unique_ptr<DependencyTree> m_tree;
    std::vector<std::uint32_t> m_boxofcolumn;     // the chart's box of each column of A
};

// The main window's opening: created, refreshed, shown modally, freed.
void showstructuralanalysis();
// The contribution window's Structure button: the functional links of a process.
void showfunctionallinks(const FunctionalLinksRequest& request);
