// toolkit/progress.h: what a long task tells the user while it runs, without a window.
// `ProgressReporter` keeps the whole protocol of the progress dialog (message, steps with the
// bar's position and percentage, Cancel, the caption animation, the end-of-task notices) and
// leaves only the drawing to the window (TProgressForm in toolkit/progressform.h), so the
// counting rules are the same with and without a display. The running task's reporter is
// `progressform`; the application object's cancel hooks and the calculation reach it there.
#pragma once

#include "numerics/cancel.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// Bits of `noticeflags`: what the end of a long task does to call the user back.
namespace notice {
inline constexpr std::uint8_t activate = 1;
inline constexpr std::uint8_t beep = 2;
inline constexpr std::uint8_t flash = 4;
inline constexpr std::uint8_t message = 8;
inline constexpr std::uint8_t balloon = 16;
inline constexpr std::uint8_t monitoron = 32;
}  // namespace notice

// The notice delay in seconds for a long-task notice level of the program settings:
// 0 "Never" (negative), 1 "10 sec", 2 "30 sec", 3 "1 min", 4 "5 min", 5 "10 min",
// 6 "30 min", 7 "1 hr"; an unknown level counts as "Never".
std::int32_t noticedelayforlevel(int level);

inline constexpr const char* longtaskready = "Long task is ready";
inline constexpr const char* longtaskcancelled = "Long task was cancelled";

class ProgressReporter {
public:
    ProgressReporter();
    // Frees without notices; the task gives them with finish().
    virtual ~ProgressReporter();
    ProgressReporter(const ProgressReporter&) = delete;
    ProgressReporter& operator=(const ProgressReporter&) = delete;

    // Seconds the task must last for the notices; negative: never.
    std::int32_t noticedelay = 10;
    // Text of the balloon and the message; a task that was cancelled says so instead.
    std::string noticetext = longtaskready;
    std::uint8_t noticeflags = 0;  // bits of `notice`

    // Shows the window without waiting.
    virtual void present() {}

    // The window shows the text before the call returns, so that a step that follows and lets
    // no event run is not spent behind an empty window.
    void setmessage(const std::string& text);
    // Both clear the cancel flag and end a step that cannot be cancelled.
    void showcancel();
    void hidecancel();
    // A step that cannot be cancelled: Cancel goes, the window says so, and Cancel asked for by
    // a key or by closing the window is not taken. Until the step ends the window lets no user
    // input run: no key or click may start other work in the middle of it.
    void shownocancel();
    // What the numerics' loops that cannot stop call (through KeepWindowAlive): lets pending
    // window events run, during a step that cannot be cancelled all but user input (repaints,
    // the caption's timer).
    void keepalive();

    // Where the window stands: Cancel (shown or not, pressed or not, or the note of a step that
    // cannot be cancelled) and the steps (shown or not, how many, how many done, the bar and its
    // percentage). A part of a task that shows its own (a step that cannot be cancelled, an
    // inversion inside an analysis) takes it and gives it back as it found it.
    struct State {
        bool visible = false;   // Cancel
        bool pressed = false;
        bool nocancel = false;
        bool stepsvisible = false;
        std::uint32_t stepcount = 0;
        std::uint32_t stepsdone = 0;
        int position = 0;
        int maximum = 0;
        std::string percent;
        std::string apptitle;   // carries the percentage
    };
    State state() const;
    void restore(const State& state);
    // Lets pending window events run (a click on Cancel among them), then answers whether
    // Cancel was pressed since the last showcancel or hidecancel.
    bool cancelled();
    // The bar runs from 0 to min(n, 100); the percentage shows when n > 0.
    void startsteps(std::uint32_t n);
    void step();
    void hidesteps();

    // The Cancel button (or Escape).
    void requestcancel();
    // The one-second timer: advances the caption animation.
    void tick();

    // The end-of-task routine: when the task lasted longer than `noticedelay`, the notices of
    // `noticeflags` in the order monitor on, activate, beep, flash, balloon, message. Runs
    // once; later calls do nothing. Separate from destruction so that nothing modal runs
    // while an exception unwinds and nothing is thrown from a destructor.
    void finish();

    std::uint32_t stepsdone() const { return m_stepsdone; }
    std::uint32_t stepcount() const { return m_stepcount; }
    int barposition() const { return m_position; }
    int barmaximum() const { return m_maximum; }
    // "50%", or empty while no percentage is shown.
    const std::string& percenttext() const { return m_percent; }
    bool cancelflag() const { return m_cancelflag; }
    bool nocancel() const { return m_nocancel; }
    // Whether the user cancelled at any point of the task (kept past hidecancel).
    bool taskcancelled() const { return m_taskcancelled; }
    int animation() const { return m_animation; }
    const std::string& applicationtitle() const { return m_apptitle; }
    const std::string& caption() const { return m_caption; }

protected:
    // Drawing, for the window to give; the defaults draw nothing.
    virtual void processmessages() {}
    // Pending events as processmessages, but no user input (keys, clicks): those wait.
    virtual void processrepaints() {}
    virtual void drawmessage(const std::string&) {}
    virtual void drawcancel(bool /*visible*/) {}
    virtual void drawnocancel(bool /*visible*/) {}
    virtual void drawsteps(bool /*visible*/) {}
    virtual void drawbar() {}  // position, maximum and percentage as the getters tell
    virtual void drawtitles() {}  // caption and application title as the getters tell
    // Notices that need the desktop: activate, flash, balloon, monitor on. Beep and the
    // message go through the UI services.
    virtual void givenotice(std::uint8_t /*flag*/, const std::string& /*text*/) {}
    virtual double elapsedseconds() const;

private:
    void settitles(const std::string& suffix, bool caption_too);
    // Cancel shown or not, or in its place the note that the step cannot be cancelled.
    void setcancel(bool cancel, bool pressed, bool nocancel);
    // Pending events; user input only outside a step that cannot be cancelled.
    void pump();

    std::chrono::steady_clock::time_point m_start;
    std::uint32_t m_stepsdone = 0;
    std::uint32_t m_stepcount = 0;
    int m_position = 0;
    int m_maximum = 0;
    std::string m_percent;
    bool m_stepsvisible = false;
    bool m_cancelflag = false;
    bool m_cancelvisible = false;
    bool m_nocancel = false;
    bool m_taskcancelled = false;
    bool m_finished = false;
    int m_animation = 0;
    std::string m_apptitle;
    std::string m_caption;
};

// The reporter of the running task, or nullptr outside a task.
extern ProgressReporter* progressform;

// Makes the reporter of a new task: the UI layer installs one that makes the dialog; with
// none installed (no display, tests) tasks get a plain ProgressReporter.
using ProgressFactory = std::function<std::unique_ptr<ProgressReporter>()>;
// Returns the factory in force before; an empty one puts back the plain reporter.
ProgressFactory setprogressfactory(ProgressFactory factory);
std::unique_ptr<ProgressReporter> makeprogress();

// Work under way that must not be interrupted by other work the event loop may start (a timed
// backup reads the whole project): long tasks, and the reading and writing of project files.
// Nested scopes count.
int busytasks();
class BusyScope {
public:
    BusyScope();
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

// For one scope, the numerics' loops that cannot stop (a decomposition) keep the window of
// this reporter painted, and of no other; the keep-alive in force before comes back on exit.
// Without a reporter (nullptr) nothing.
class KeepWindowAlive {
public:
    explicit KeepWindowAlive(ProgressReporter* reporter);
    ~KeepWindowAlive();
    KeepWindowAlive(const KeepWindowAlive&) = delete;
    KeepWindowAlive& operator=(const KeepWindowAlive&) = delete;

private:
    bool m_installed;
    numerics::KeepAlive m_outer;
};

// A step of the task that cannot be cancelled, for one scope: shownocancel on entry, and the
// window kept alive (KeepWindowAlive); on exit the window's state as it was before (a Cancel
// pressed just before is still pressed). Without a reporter (nullptr) nothing.
class NoCancelStep {
public:
    explicit NoCancelStep(ProgressReporter* reporter);
    ~NoCancelStep();
    NoCancelStep(const NoCancelStep&) = delete;
    NoCancelStep& operator=(const NoCancelStep&) = delete;

private:
    ProgressReporter* m_reporter;
    ProgressReporter::State m_found;
    KeepWindowAlive m_alive;
};

// One long task, busy while it lasts: makes the reporter, makes it `progressform` and shows
// it; on exit puts back the `progressform` of an enclosing task and frees the reporter. Call
// finish() at the normal end for the notices.
class ProgressTask {
public:
    explicit ProgressTask(const std::string& message = {});
    ~ProgressTask();
    ProgressTask(const ProgressTask&) = delete;
    ProgressTask& operator=(const ProgressTask&) = delete;

    ProgressReporter* operator->() const { return m_reporter.get(); }
    ProgressReporter& operator*() const { return *m_reporter; }
    void finish() { m_reporter->finish(); }

private:
    BusyScope m_busy;
    std::unique_ptr<ProgressReporter> m_reporter;
    ProgressReporter* m_outer;
};
