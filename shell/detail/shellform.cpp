/*
 * Gives dialogs a common frame: a body above a button row, optional tabs and one way to refresh. A
 * show event leads to FormShow, and a page change or left click to FormClick, each through
 * guarded(). The tab control and Close button are created on first request, so the page methods
 * accept that there are no tabs yet.
 */
#include "shell/detail/shellform.h"

#include "toolkit/uiservices.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

ShellForm::ShellForm(QWidget* parent, const std::string& caption) : QDialog(parent)
{
    setWindowTitle(qt(caption.empty() ? formcaption("Form") : caption));
    auto* outer = new QVBoxLayout(this);
    m_body = new QVBoxLayout;
    m_buttons = new QHBoxLayout;
    // The stretch comes first, which pushes later buttons to the right.
    m_buttons->addStretch(1);
    outer->addLayout(m_body, 1);
    outer->addLayout(m_buttons);
}

// Qt does not support exceptions passing through its event loop, so they end here. Only types
// derived from std::exception are caught.
void ShellForm::guarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        ui().message(MessageKind::error, error.what());
    }
}

QWidget* ShellForm::activepage() const { return PageControl != nullptr ? PageControl->currentWidget() : nullptr; }

void ShellForm::showpage(QWidget* page)
{
    if (PageControl == nullptr) return;
    const int index = PageControl->indexOf(page);
    if (index < 0) return;
    // Also brings back a page hidden by setpagevisible.
    PageControl->setTabVisible(index, true);
    PageControl->setCurrentIndex(index);
}

bool ShellForm::pagevisible(const QWidget* page) const
{
    if (PageControl == nullptr) return false;
    const int index = PageControl->indexOf(const_cast<QWidget*>(page));
    return index >= 0 && PageControl->isTabVisible(index);
}

void ShellForm::setpagevisible(QWidget* page, bool visible)
{
    if (PageControl == nullptr) return;
    if (const int index = PageControl->indexOf(page); index >= 0) PageControl->setTabVisible(index, visible);
}

QImage ShellForm::screenshot()
{
    // A window not yet shown may lack its style and final size; both are settled before the grab.
    if (!isVisible()) {
        ensurePolished();
        adjustSize();
    }
    return grab().toImage();
}

QPushButton* ShellForm::closebutton()
{
    if (CloseButton == nullptr) {
        CloseButton = new QPushButton(tr("Close"), this);
        CloseButton->setToolTip("Close the window");
        CloseButton->setDefault(true);
        connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
        m_buttons->addWidget(CloseButton);
    }
    return CloseButton;
}

QWidget* ShellForm::addpage(const std::string& caption)
{
    if (PageControl == nullptr) {
        PageControl = new QTabWidget(this);
        m_body->addWidget(PageControl);
        // A page change refreshes; pages added while the window is built do not.
        connect(PageControl, &QTabWidget::currentChanged, this, [this] {
            // Adding the first tab already emits currentChanged, when a derived constructor may
            // not have created its widgets.
            if (isVisible()) guarded([this] { FormClick(); });
        });
    }
    auto* page = new QWidget(PageControl);
    PageControl->addTab(page, qt(caption));
    return page;
}

void ShellForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Show events can recur, for instance after minimizing, so FormShow must bear repeating.
    guarded([this] { FormShow(); });
}

void ShellForm::mouseReleaseEvent(QMouseEvent* event)
{
    QDialog::mouseReleaseEvent(event);
    // Clicks that a child widget accepts do not arrive here.
    if (event->button() == Qt::LeftButton) guarded([this] { FormClick(); });
}
