#include "toolkit/progressform.h"

#include "toolkit/widgets.h"
#include "toolkit/formlayout.h"
#include "toolkit/prog.h"
#include "toolkit/trayicon.h"
#include "toolkit/uiservices.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <memory>
#include <utility>
#include <vector>


TBalloonTrayIcon* balloontrayicon = nullptr;

void freeballoontrayicon() { delete std::exchange(balloontrayicon, nullptr); }

TProgressForm::TProgressForm(QWidget* owner)
    : QDialog(owner ? owner : mainwindow(), Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      MessageLabel(new QLabel(this)),
      CancelButton(new QPushButton("Cancel", this)),
      NoCancelLabel(new QLabel("This step cannot be cancelled", this)),
      ProgressBar(new QProgressBar(this)),
      PercentLabel(new QLabel(ProgressBar)),
      Timer(new QTimer(this)),
      m_savedtitle(::applicationtitle()),
      m_taskwindow(ownerwindow())
{
    setWindowTitle(qt(caption()));
    setapplicationtitle(qt(applicationtitle()));
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    resize(200, 112);
    MessageLabel->move(8, 8);
    MessageLabel->hide();
    ProgressBar->setGeometry(8, 32, width() - 16, 18);
    ProgressBar->setTextVisible(false);
    ProgressBar->hide();
    PercentLabel->setGeometry(ProgressBar->rect());
    PercentLabel->setAlignment(Qt::AlignCenter);
    PercentLabel->setAttribute(Qt::WA_TranslucentBackground);
    QPalette red = PercentLabel->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    PercentLabel->setPalette(red);
    PercentLabel->hide();
    CancelButton->setCursor(Qt::ArrowCursor);
    CancelButton->adjustSize();
    CancelButton->move(width() - 8 - CancelButton->width(), 56);
    CancelButton->setAutoDefault(false);
    CancelButton->hide();
    NoCancelLabel->adjustSize();
    NoCancelLabel->move(8, 56 + (CancelButton->height() - NoCancelLabel->height()) / 2);
    NoCancelLabel->hide();
    connect(CancelButton, &QPushButton::clicked, this, [this] {
        requestcancel();
        CancelButton->setCursor(Qt::WaitCursor);
        repaint();
    });
    Timer->setInterval(1000);
    connect(Timer, &QTimer::timeout, this, [this] { tick(); });
    Timer->start();
    setWindowModality(Qt::ApplicationModal);
    setformlayout(this, formlayout::dialog);
}

TProgressForm::~TProgressForm()
{
    Timer->stop();
    QGuiApplication::restoreOverrideCursor();
    setapplicationtitle(m_savedtitle);
    // The keyboard goes back to the window the task ran from: the modal dialog that is up (an
    // item manager, an editor), else the main window. Handing it to the main window under a
    // modal dialog would leave the keys nowhere until the user clicks.
    hide();
    QWidget* back = QApplication::activeModalWidget();
    if (back == nullptr) back = mainwindow();
    if (back != nullptr) {
        back->raise();
        back->activateWindow();
    }
}

void TProgressForm::present()
{
    show();
    raise();
    // The window reaches the screen through the desktop's events (a window manager places it
    // first); they are let in for a moment at most, so that a desktop that never shows the
    // window holds no task up.
    QElapsedTimer waited;
    waited.start();
    while (windowHandle() != nullptr && !windowHandle()->isExposed() && waited.elapsed() < 500) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (!windowHandle()->isExposed()) QThread::msleep(5);
    }
    processmessages();
    paintnow(this);
}

void TProgressForm::paintnow(QWidget* widget)
{
    if (isVisible() && windowHandle() != nullptr && windowHandle()->isExposed()) widget->repaint();
}

void TProgressForm::reject() { requestcancel(); }

void TProgressForm::closeEvent(QCloseEvent* event)
{
    requestcancel();
    event->ignore();
}

void TProgressForm::processmessages()
{
    // The drawing hooks asked for updates; the paint events run here with the rest. No
    // repaint of its own: a task of a million steps calls this a million times.
    QCoreApplication::processEvents();
}

namespace {
// The input events that can start work. Those of the window system wait in its queue while
// events run without user input; those a program posts wait here in the same way: they go back
// into the queue, for the first call that lets user input run.
bool startswork(const QEvent& event)
{
    switch (event.type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

class InputHold : public QObject {
public:
    InputHold() { QCoreApplication::instance()->installEventFilter(this); }
    ~InputHold() override
    {
        QCoreApplication::instance()->removeEventFilter(this);
        for (auto& [receiver, event] : m_held)
            if (receiver != nullptr) QCoreApplication::postEvent(receiver, event.release());
    }
    InputHold(const InputHold&) = delete;
    InputHold& operator=(const InputHold&) = delete;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (!startswork(*event)) return false;
        m_held.emplace_back(receiver, std::unique_ptr<QEvent>(event->clone()));
        return true;
    }

private:
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> m_held;
};
}  // namespace

void TProgressForm::processrepaints()
{
    const InputHold hold;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TProgressForm::drawmessage(const std::string& text)
{
    MessageLabel->setText(qt(text));
    MessageLabel->adjustSize();
    MessageLabel->show();
    paintnow(MessageLabel);
}

void TProgressForm::drawcancel(bool visible)
{
    CancelButton->setCursor(Qt::ArrowCursor);
    CancelButton->setVisible(visible);
}

void TProgressForm::drawnocancel(bool visible)
{
    NoCancelLabel->setVisible(visible);
    if (visible) paintnow(this);   // Cancel has just gone from under it
}

void TProgressForm::drawsteps(bool visible)
{
    ProgressBar->setVisible(visible);
    PercentLabel->setVisible(visible && !percenttext().empty());
}

void TProgressForm::drawbar()
{
    ProgressBar->setRange(0, barmaximum());
    ProgressBar->setValue(std::min(barposition(), barmaximum()));
    PercentLabel->setText(qt(percenttext()));
    PercentLabel->setVisible(ProgressBar->isVisible() && !percenttext().empty());
}

void TProgressForm::drawtitles()
{
    setWindowTitle(qt(caption()));
    setapplicationtitle(qt(applicationtitle()));
}

void TProgressForm::givenotice(std::uint8_t flag, const std::string& text)
{
    QWidget* main = mainwindow();
    switch (flag) {
    case notice::monitoron:
        prog.monitoron();
        break;
    case notice::activate:
        if (main) main->activateWindow();
        break;
    case notice::flash:
        QApplication::alert(main ? main : this);
        break;
    case notice::balloon:
        freeballoontrayicon();
        balloontrayicon = new TBalloonTrayIcon(qApp);
        // The icon's handlers run from the event loop, so freeing it there is safe.
        balloontrayicon->OnClick = freeballoontrayicon;
        balloontrayicon->OnBalloonClick = freeballoontrayicon;
        balloontrayicon->OnBalloonTimeOut = freeballoontrayicon;
        balloontrayicon->ShowBalloonTips(qt(captionprogramname()), qt(text));
        break;
    default:
        break;
    }
}

void TProgressForm::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Keyboard input (Escape for Cancel) stays on the progress window while it is up.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
        QTimer::singleShot(0, this, [this] {
            // A message box of the task (or of the end-of-task notices) keeps its focus.
            const QWidget* modal = QApplication::activeModalWidget();
            if (isVisible() && (modal == nullptr || modal == this)) activateWindow();
        });
}

void installprogressform()
{
    setprogressfactory([] { return std::make_unique<TProgressForm>(); });
}
