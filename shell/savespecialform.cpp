/*
 * Keeps the dialog's widgets and one SaveSpecialState in step. Most handlers store the user's
 * change in m_state and call refresh, which lets refreshsavespecial decide and then copies its
 * answer back into the widgets. The check lists have no copy of their own: their models write
 * straight into the vectors of m_state.chosen. The size is fixed, so a refresh that shows or hides
 * the lists or changes the folder text also has fitsize compute it anew. Only accept turns the
 * state into m_choice, once the warning, if there is one, has been confirmed.
 */
#include "shell/savespecialform.h"

#include "model/settings.h"
#include "shell/detail/okcancel.h"
#include "toolkit/formlayout.h"
#include "toolkit/uiservices.h"
#include "toolkit/widgets.h"

#include <QAbstractListModel>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

// A check list over the entries of one list of the selection; the names are made when shown,
// so a list of many thousand items costs nothing until it is looked at.
class SelectionListModel : public QAbstractListModel {
public:
    // Keeps a reference to `entries`, so the vector must stay in place while the views use the
    // model. Its size must not change either, as rowCount reads it live and no model reset is ever
    // sent.
    SelectionListModel(QObject* parent, SelectionList list, std::vector<bool>& entries, std::function<void()> changed)
        : QAbstractListModel(parent), m_list(list), m_entries(entries), m_changed(std::move(changed))
    {
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // The list is flat: only the invisible root has rows, and an entry has none below it.
        return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto k = static_cast<std::size_t>(index.row());
        // Rows and entries count from 0 but items from 1, so row 0 shows the name of item 1.
        if (role == Qt::DisplayRole) return qt(selectionitemname(m_list, index.row() + 1));
        if (role == Qt::CheckStateRole) return m_entries[k] ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // Without this flag the view would draw the box but ignore clicks on it.
        return QAbstractListModel::flags(index) | Qt::ItemIsUserCheckable;
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::CheckStateRole) return false;
        m_entries[static_cast<std::size_t>(index.row())] = value.toInt() == Qt::Checked;
        emit dataChanged(index, index, {Qt::CheckStateRole});
        // Called after the entry is stored, because the refresh behind it counts the chosen
        // entries anew.
        m_changed();
        return true;
    }
    // Sends one signal for the whole range and, unlike setData, does not call m_changed. The
    // caller refreshes once afterwards, instead of once per item.
    void setall(bool chosen)
    {
        std::fill(m_entries.begin(), m_entries.end(), chosen);
        // An empty list has no first or last index to name, hence the test.
        if (!m_entries.empty()) emit dataChanged(index(0), index(rowCount() - 1), {Qt::CheckStateRole});
    }

private:
    SelectionList m_list;
    std::vector<bool>& m_entries;
    std::function<void()> m_changed;
};

TSaveSelectionForm::TSaveSelectionForm(QWidget* parent) : TZorForm(parent, "Save special"), m_state(startsavespecial())
{
    VersionComboBox = combo(saveversiontexts());
    // The text is looked up rather than an index assumed, so the order of the versions can change
    // without touching this form.
    VersionComboBox->setCurrentIndex(VersionComboBox->findText(qt(m_state.version)));
    BackupCheckBox = checkbox("Make backup of &old file", programsettings->makebackup);
    TempCheckBox = checkbox("Save to &temporary file", programsettings->savetotemp);
    SelectionCheckBox = checkbox("Save only a &selection", false);
    auto* versionrow = new QWidget;
    auto* versionlayout = new QHBoxLayout(versionrow);
    versionlayout->setContentsMargins(0, 0, 0, 0);
    auto* versionlabel = new QLabel("&Version");
    versionlabel->setBuddy(VersionComboBox);
    versionlayout->addWidget(versionlabel);
    versionlayout->addWidget(VersionComboBox, 1);
    QGroupBox* options = group("Options", {versionrow, BackupCheckBox, TempCheckBox, SelectionCheckBox});

    FileLabel = new QLabel("&Filename:");
    FileEdit = new QLineEdit(qt(m_state.filename));
    FileLabel->setBuddy(FileEdit);
    BrowseButton = button("&Browse ...", "Choose the file");
    FolderLabel = new QLabel;
    FolderLabel->setWordWrap(true);
    FolderLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    OverwriteCheckBox = checkbox("Overwrite e&xisting file", false);
    QGroupBox* file = group("File", {FileLabel, FileEdit, FolderLabel, BrowseButton, OverwriteCheckBox});

    auto* left = new QVBoxLayout;
    left->addWidget(options);
    left->addWidget(file);
    left->addStretch(1);

    for (std::size_t k = 0; k < selectionlistcount; ++k) {
        const auto list = static_cast<SelectionList>(k);
        Pages[k] = addpage(selectiontabcaption(list));
        CheckListBoxes[k] = new QListView;
        CheckListBoxes[k]->setUniformItemSizes(true);
        // The position k serves as the SelectionList value, so the page, view, label and model of
        // a list share one index. The form owns the models as their QObject parent.
        m_models[k] = new SelectionListModel(this, list, selectionentries(m_state.chosen, list),
                                             [this] { guarded([this] { refresh(false); }); });
        CheckListBoxes[k]->setModel(m_models[k]);
        SelectedLabels[k] = new QLabel("Selected: ");
        QPushButton* all = button("Select all", "");
        QPushButton* none = button("Deselect all", "");
        onclick(all, [this, list] { selectlist(list, true); });
        onclick(none, [this, list] { selectlist(list, false); });
        auto* pagelayout = new QHBoxLayout(Pages[k]);
        pagelayout->addWidget(CheckListBoxes[k], 1);
        auto* selection = group("Selection", {SelectedLabels[k], all, none});
        auto* side = new QVBoxLayout;
        side->addWidget(selection);
        side->addStretch(1);
        pagelayout->addLayout(side);
    }
    // Every tab shows its caption whole; the lists stand beside the options and the file.
    PageControl->tabBar()->setUsesScrollButtons(false);
    // A widget belongs in one layout at a time, so the pages leave the body before the row takes
    // them in.
    body()->removeWidget(PageControl);
    auto* row = new QHBoxLayout;
    row->addLayout(left);
    row->addWidget(PageControl, 1);
    body()->addLayout(row, 1);

    detail::addokcancel(this, buttonrow(), OKButton, CancelButton);

    // `activated` comes only from a choice by the user, not from setCurrentIndex above. No refresh
    // follows; savespecialwarning weighs the version at OK.
    connect(VersionComboBox, &QComboBox::activated, this,
            [this] { m_state.version = str(VersionComboBox->currentText()); });
    // This option and the next go into the program settings at the click, not at OK, and are not
    // part of m_state.
    onclick(BackupCheckBox, [this] { programsettings->makebackup = BackupCheckBox->isChecked(); });
    onclick(TempCheckBox, [this] { programsettings->savetotemp = TempCheckBox->isChecked(); });
    onclick(SelectionCheckBox, [this] {
        m_state.selection = SelectionCheckBox->isChecked();
        refresh(false);
    });
    onclick(OverwriteCheckBox, [this] {
        m_state.overwrite = OverwriteCheckBox->isChecked();
        refresh(false);
    });
    // `textEdited` is sent for typing but not for setText, so a name that refresh writes into the
    // edit never counts as newly typed.
    connect(FileEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        guarded([&] {
            m_state.filename = str(text);
            refresh(true);
        });
    });
    onclick(BrowseButton, [this] { BrowseButtonClick(); });
    setformlayout(this, formlayout::dialog);
    // Must come last, since refresh touches the widgets, pages and labels created above.
    refresh(false);
}

TSaveSelectionForm::~TSaveSelectionForm() = default;

void TSaveSelectionForm::FormClick() { refresh(false); }

void TSaveSelectionForm::FormShow()
{
    // The constructor has already set the folder text, so this refresh usually finds nothing to
    // resize; that is why fitsize is called outright below.
    refresh(false);
    // Only a shown dialog lays out its group boxes, so only now is the folder's height known.
    fitsize(PageControl->isVisibleTo(this));
}

void TSaveSelectionForm::refresh(bool namechanged)
{
    // Takes m_state by reference and may change it, for example check Overwrite after a new name.
    // The widgets are therefore filled from m_state after this call.
    const SaveSpecialView view = refreshsavespecial(m_state, namechanged);
    OKButton->setEnabled(view.okenabled);
    FileLabel->setEnabled(view.fileenabled);
    FileEdit->setEnabled(view.fileenabled);
    BrowseButton->setEnabled(view.fileenabled);
    {
        const QSignalBlocker quiet(OverwriteCheckBox);
        OverwriteCheckBox->setEnabled(view.overwriteenabled);
        OverwriteCheckBox->setChecked(m_state.overwrite);
    }
    // While the user types, the edit already holds the state's text and is left alone; setting it
    // again would move the cursor.
    if (FileEdit->text() != qt(m_state.filename)) {
        const QSignalBlocker quiet(FileEdit);
        FileEdit->setText(qt(m_state.filename));
        FileEdit->setCursorPosition(0);   // a browsed name shows its folders first
    }
    for (std::size_t k = 0; k < selectionlistcount; ++k)
        SelectedLabels[k]->setText(qt("Selected: " + std::to_string(view.counts[k])));
    // A long folder breaks after each "/" rather than widening the narrow dialog.
    QString folder = qt(view.folder);
    // A zero-width space after each slash gives the label a place to wrap. The tooltip below keeps
    // the plain path, which can be compared or copied as it is.
    folder.replace('/', QStringLiteral("/\u200b"));
    // Compared before the label is overwritten, and with the break marks in, as the label holds
    // them too.
    const bool folderchanged = FolderLabel->text() != folder;
    FolderLabel->setText(folder);
    FolderLabel->setToolTip(qt(view.folder));
    if (PageControl->isVisibleTo(this) != view.wide || folderchanged) fitsize(view.wide);
}

void TSaveSelectionForm::fitsize(bool wide)
{
    // The dialog is of fixed size: the lists widen it, and it narrows again without them.
    PageControl->setVisible(wide);
    // The previous call fixed the size by setting minimum and maximum alike; both are lifted
    // before the dialog is measured again.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // The size the layouts give without the hidden lists, now: every nested one measures again.
    layout()->invalidate();
    layout()->activate();
    const QSize hint = sizeHint();
    // With the lists the dialog is at least 706 wide: a hint of 650 gives 706, one of 740 stays
    // 740.
    const int width = wide ? std::max(hint.width(), 706) : hint.width();
    // A folder that wraps onto more lines makes the dialog taller: the dialog is laid out at its
    // size and grown by what the label still lacks (a hidden dialog's group boxes are not laid
    // out, so this holds once it is shown).
    int height = hint.height();
    // If the label is 16 high but needs 48, the first pass adds 32. Other widgets may take part of
    // the added height, so the next pass measures again; four passes are the limit.
    for (int pass = 0; pass < 4; ++pass) {
        setFixedSize(width, height);
        // Lays out at once, otherwise the label's width and height below would still be those of
        // the previous size.
        layout()->setGeometry(rect());
        const int missing = FolderLabel->heightForWidth(FolderLabel->width()) - FolderLabel->height();
        if (missing <= 0) break;
        height += missing;
    }
}

void TSaveSelectionForm::selectlist(SelectionList list, bool chosen)
{
    m_models[static_cast<std::size_t>(list)]->setall(chosen);
    refresh(false);
}

// Goes through setData, so the refresh comes by way of m_changed. `k` must lie within the list, as
// setData does not check the row.
void TSaveSelectionForm::tick(SelectionList list, int k, bool chosen)
{
    SelectionListModel* model = m_models[static_cast<std::size_t>(list)];
    model->setData(model->index(k), chosen ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

void TSaveSelectionForm::BrowseButtonClick()
{
    const std::optional<std::string> name = ui().savefilename(savespecialrequest(m_state));
    // No answer leaves the state and the edit as they were.
    if (!name) return;
    browsed(m_state, *name);
    refresh(true);
}

void TSaveSelectionForm::accept()
{
    // Accept can be called without a click on OK, so the disabled button is tested here as well.
    if (!OKButton->isEnabled()) return;
    // Said while the choice can still be changed: Cancel of the question keeps the dialog open.
    if (const std::string warning = savespecialwarning(m_state); !warning.empty() && !askconfirmation(warning)) return;
    // Filled before the base class closes the dialog, so that the choice is ready for whoever
    // waits for the result.
    m_choice = acceptsavespecial(m_state);
    TZorForm::accept();
}
