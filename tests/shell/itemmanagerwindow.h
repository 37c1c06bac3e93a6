// tests/shell/itemmanagerwindow.h: what the tests of the item manager's commands share: the
// command hooks as one installer sets them, for one test scope (every hook emptied first, the
// ones before back on exit), and the window opened on a kind with the cursor on an item's row.
#pragma once

#include "model/status.h"
#include "shell/manageitemsform.h"
#include "toolkit/stringgrid.h"

#include <array>

class InstalledItemManagerHooks {
public:
    explicit InstalledItemManagerHooks(void (*install)())
    {
        for (std::size_t c = 0; c < imcommandcount; ++c) m_old[c] = setitemmanagerhook(static_cast<ImCommand>(c), {});
        install();
    }
    ~InstalledItemManagerHooks()
    {
        for (std::size_t c = 0; c < imcommandcount; ++c) setitemmanagerhook(static_cast<ImCommand>(c), m_old[c]);
    }
    InstalledItemManagerHooks(const InstalledItemManagerHooks&) = delete;
    InstalledItemManagerHooks& operator=(const InstalledItemManagerHooks&) = delete;

private:
    std::array<ItemManagerHook, imcommandcount> m_old;
};

// The kind shown and the cursor on the row labelled `label`, as the user leaves it before a
// command; the project counts as unmodified from there.
inline void openon(TManageItemsForm& form, ItemKind kind, const char* label)
{
    form.KindMenuItemClick(kind);
    GridData& grid = form.ItemsGrid->griddata();
    for (int r = 1; r < grid.RowCount(); ++r)
        if (grid.Cells(0, r) == label) grid.Row = r;
    form.ItemsGrid->refresh();
    form.RefreshButtons();
    status->modified = false;
}
