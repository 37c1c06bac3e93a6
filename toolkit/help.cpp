#include "toolkit/help.h"

#include "toolkit/programfiles.h"
#include "toolkit/uiservices.h"
#include "toolkit/zorform.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaObject>
#include <QVariant>
#include <QWidget>

namespace {

const char* const contextproperty = "helpcontext";

// The page of a menu entry: that of its context, else that of its caption; nullptr for neither.
const char* entrypage(const QAction* entry)
{
    if (const char* page = helppage(helpcontext(entry))) return page;
    return menuhelppage(entry->text().toStdString());
}

// The page of the window's showing page (a tab), of its own context or of its class; empty
// when it has none of them.
std::string ownpage(const QWidget* window)
{
    if (const auto* form = qobject_cast<const TZorForm*>(window); form != nullptr && form->activepage() != nullptr)
        if (const char* page = helppage(helpcontext(form->activepage()))) return page;
    if (const char* page = helppage(helpcontext(window))) return page;
    if (const char* page = windowhelppage(window->metaObject()->className())) return page;
    return {};
}

// Sees F1 before the control in focus, which has no use for it.
class HelpKeyFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !static_cast<QKeyEvent*>(event)->matches(QKeySequence::HelpContents))
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr) return false;
        try {
            windowhelp(widget->window());
        } catch (const std::exception& e) {
            ui().message(MessageKind::error, e.what());
        }
        return true;
    }
};

}  // namespace

void installhelpkey()
{
    static const bool installed = [] {
        qApp->installEventFilter(new HelpKeyFilter(qApp));
        return true;
    }();
    (void)installed;
}

void sethelpcontext(QObject* object, int context) { object->setProperty(contextproperty, context); }

int helpcontext(const QObject* object)
{
    const QVariant context = object->property(contextproperty);
    return context.isValid() ? context.toInt() : 0;
}

std::string windowhelptopic(const QWidget* window)
{
    // An open menu: its highlighted entry, else the menu itself.
    if (const auto* menu = qobject_cast<const QMenu*>(window); menu != nullptr) {
        if (menu->activeAction() != nullptr)
            if (const char* page = entrypage(menu->activeAction())) return page;
        if (const char* page = entrypage(menu->menuAction())) return page;
    }
    // The control in focus and its groups, up to the window.
    for (const QWidget* w = window->focusWidget(); w != nullptr && w != window; w = w->parentWidget())
        if (const char* page = helppage(helpcontext(w))) return page;
    for (const QWidget* w = window; w != nullptr; w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
        if (std::string page = ownpage(w); !page.empty()) return page;
    return contentspage;
}

void windowhelp(const QWidget* window) { showhelppage(windowhelptopic(window)); }
