// shell/listforms.h: the two small lists that stay open beside the main window, "Process list"
// (TProcessListForm) and "Economic flow list" (TEconomicFlowListForm): the label and full name
// of every item, as of the main window's last refresh. The rows are made as they are drawn, so a
// list of any length opens at once.
#pragma once

#include "toolkit/zorform.h"
#include "shell/listrows.h"

class StringGrid;

class ListForm : public TZorForm {
    Q_OBJECT
public:
    StringGrid* Grid;

    void FormClick() override;
    // Opens as wide as its names, as far as the screen allows.
    void FormShow() override;
    void FormResize();

protected:
    ListForm(QWidget* owner, const std::string& caption, ListKind kind);
    void resizeEvent(QResizeEvent* event) override;
    // Typed letters stay here: the main window's plain-letter keys are its own.
    bool event(QEvent* event) override;

private:
    ListKind m_kind;
    int m_namewidth = 0;   // of the longest name, measured at the last refresh
};

class TProcessListForm : public ListForm {
    Q_OBJECT
public:
    explicit TProcessListForm(QWidget* owner = nullptr);
};

class TEconomicFlowListForm : public ListForm {
    Q_OBJECT
public:
    explicit TEconomicFlowListForm(QWidget* owner = nullptr);
};
