// toolkit/progressform.h: the progress dialog of long tasks. It draws what its
// ProgressReporter base (toolkit/progress.h) counts and lets window events run at every
// call, so Cancel, repaints and its one-second caption timer work while the task computes;
// during a step that cannot be cancelled only repaints and timers run, and keys and clicks
// wait for the step's end. It is application-modal while shown: no other window can start
// work in the middle of a calculation.
#pragma once

#include "toolkit/progress.h"

#include <QDialog>
#include <QPointer>

#include <string>

class QLabel;
class TBalloonTrayIcon;
class QProgressBar;
class QPushButton;
class QTimer;

class TProgressForm : public QDialog, public ProgressReporter {
    Q_OBJECT
public:
    explicit TProgressForm(QWidget* owner = nullptr);
    // Gives back the cursor and the application title saved at creation and brings the
    // program to the front; the notices are finish()'s.
    ~TProgressForm() override;

    // Shows the window and waits (a moment at most) until the desktop has it on the screen and
    // it is painted: a step that lets no event run must not begin behind an empty window.
    void present() override;
    // The window the task runs from, as ownerwindow() saw it when this window was made; nullptr
    // once it is gone.
    QWidget* taskwindow() const { return m_taskwindow; }

    QLabel* MessageLabel;
    QPushButton* CancelButton;
    QLabel* NoCancelLabel;   // where Cancel stands, while a step cannot be cancelled
    QProgressBar* ProgressBar;
    QLabel* PercentLabel;
    QTimer* Timer;

public slots:
    // Escape and closing the window mean Cancel; the task decides when the window goes.
    void reject() override;

protected:
    void processmessages() override;
    void processrepaints() override;
    void drawmessage(const std::string& text) override;
    void drawcancel(bool visible) override;
    void drawnocancel(bool visible) override;
    void drawsteps(bool visible) override;
    void drawbar() override;
    void drawtitles() override;
    void givenotice(std::uint8_t flag, const std::string& text) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Paints the widget now, where the window is on the screen; otherwise the paint waits for
    // the desktop.
    void paintnow(QWidget* widget);

    QString m_savedtitle;
    QPointer<QWidget> m_taskwindow;
};

// Makes every long task from now on show a TProgressForm.
void installprogressform();

// The icon of the last end-of-task balloon, until the user clicks it or the balloon times
// out; it outlives the progress window that made it.
extern TBalloonTrayIcon* balloontrayicon;
void freeballoontrayicon();
