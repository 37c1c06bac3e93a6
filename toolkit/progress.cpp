/*
 * Reports the progress of a long task, takes its Cancel, and gives a notice when a slow one ends.
 * The calls that step, tick or set a message draw first and then let events run through `pump`, so
 * a Cancel press can arrive inside them. `ProgressTask` makes a reporter through the installed
 * factory and publishes it in `progressform` for the loops that poll. The task and keep-alive
 * scopes put back what they found when they are destroyed, so they must end in the reverse order
 * of their creation.
 */
#include "toolkit/progress.h"

#include "toolkit/uiservices.h"

#include <algorithm>
#include <utility>

ProgressReporter* progressform = nullptr;

namespace {
ProgressFactory& installedfactory()
{
    static ProgressFactory factory;
    return factory;
}
}  // namespace

std::int32_t noticedelayforlevel(int level)
{
    static constexpr std::int32_t delays[] = {-1, 10, 30, 60, 300, 600, 1800, 3600};
    // Level 3 gives 60 seconds; level 0 and levels outside the table give -1, which `finish` reads
    // as no notice.
    return level >= 0 && level < 8 ? delays[level] : -1;
}

ProgressReporter::ProgressReporter()
    : m_start(std::chrono::steady_clock::now()),
      m_apptitle(captionprogramname()),
      m_caption(captionprogramname())
{
}

ProgressReporter::~ProgressReporter() = default;

double ProgressReporter::elapsedseconds() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
}

void ProgressReporter::setmessage(const std::string& text)
{
    drawmessage(text);
    pump();
}

void ProgressReporter::showcancel() { setcancel(true, false, false); }

void ProgressReporter::hidecancel() { setcancel(false, false, false); }

void ProgressReporter::shownocancel() { setcancel(false, false, true); }

ProgressReporter::State ProgressReporter::state() const
{
    return {m_cancelvisible, m_cancelflag, m_nocancel, m_stepsvisible, m_stepcount, m_stepsdone,
            m_position, m_maximum, m_percent, m_apptitle};
}

void ProgressReporter::restore(const State& state)
{
    m_stepsvisible = state.stepsvisible;
    m_stepcount = state.stepcount;
    m_stepsdone = state.stepsdone;
    m_position = state.position;
    m_maximum = state.maximum;
    m_percent = state.percent;
    m_apptitle = state.apptitle;
    drawsteps(m_stepsvisible);
    drawbar();
    drawtitles();
    // Comes last because it can let events run, and by then the steps, bar and titles are back.
    setcancel(state.visible, state.pressed, state.nocancel);
}

void ProgressReporter::setcancel(bool cancel, bool pressed, bool nocancel)
{
    // The flags must be set before `pump`: it picks its kind of processing by `m_nocancel`, and a
    // press arriving in it would be wiped by a later assignment.
    m_cancelflag = pressed;
    m_cancelvisible = cancel;
    m_nocancel = nocancel;
    drawcancel(cancel);
    drawnocancel(nocancel);
    // The window paints its note itself; a step that cannot be cancelled lets events run only
    // through its keep-alive.
    if (!nocancel) pump();
}

void ProgressReporter::pump()
{
    if (m_nocancel)
        processrepaints();
    else
        processmessages();
}

void ProgressReporter::keepalive() { pump(); }

bool ProgressReporter::cancelled()
{
    // Events run first, so a press still waiting is seen by this call and not the next.
    pump();
    return m_cancelflag;
}

void ProgressReporter::requestcancel()
{
    if (m_nocancel) return;
    m_cancelflag = true;
    // Outlives `m_cancelflag`, which the next `showcancel` clears, so that `finish` still knows
    // the task was cancelled.
    m_taskcancelled = true;
}

void ProgressReporter::startsteps(std::uint32_t n)
{
    m_maximum = static_cast<int>(std::min<std::uint32_t>(n, 100));
    m_position = 0;
    m_percent = n > 0 ? "0%" : "";
    m_stepcount = n;
    m_stepsdone = 0;
    m_stepsvisible = true;
    drawsteps(true);
    drawbar();
    pump();
}

void ProgressReporter::step()
{
    ++m_stepsdone;
    // Past 100 steps the bar moves once per whole percent, so a task of a million steps
    // redraws it at most 100 times. 64-bit products: stepsdone x 100 overflows 32 bits. A
    // count that a task's steps outrun (one estimated before the work) leaves the bar full at
    // 100%, never beyond.
    const std::uint64_t done = m_stepcount == 0 ? m_stepsdone : std::min(m_stepsdone, m_stepcount);
    // With 250 steps the third is the first to move the bar, as 3 x 100 / 250 is 1; with 40 every
    // step does. Without a count the bar moves at each call and no percentage is set.
    const bool moves = m_stepcount == 0 || (m_stepcount <= 100 ? m_position < m_maximum
                                                               : static_cast<std::uint64_t>(m_position) < done * 100 / m_stepcount);
    if (moves) {
        ++m_position;
        if (m_stepcount != 0) {
            // Adding half the divisor rounds to the nearest: 2 of 3 gives (400 + 3) / 6 = 67.
            const std::uint64_t percent = (done * 200 + m_stepcount) / (2 * std::uint64_t{m_stepcount});
            m_percent = std::to_string(percent) + "%";
            m_apptitle = captionprogramname() + " [" + m_percent + "]";
            m_animation = 0;
            drawtitles();
        }
        drawbar();
    }
    pump();
}

void ProgressReporter::hidesteps()
{
    m_stepsvisible = false;
    drawsteps(false);
    pump();
}

void ProgressReporter::tick()
{
    static constexpr const char* dots[] = {"", " .", " ..", " ..."};
    m_animation = (m_animation + 1) % 4;
    m_caption = captionprogramname() + dots[m_animation];
    m_apptitle = m_caption;
    drawtitles();
    pump();
}

void ProgressReporter::finish()
{
    // Marked before any notice goes out, so a second call does nothing, even one made while a
    // notice is showing.
    if (std::exchange(m_finished, true)) return;
    if (noticedelay < 0 || elapsedseconds() <= noticedelay) return;
    // A cancelled task is not "ready": the user comes back to a task that did not end.
    const std::string text = m_taskcancelled ? longtaskcancelled : noticetext;
    if (noticeflags & notice::monitoron) givenotice(notice::monitoron, text);
    if (noticeflags & notice::activate) givenotice(notice::activate, text);
    if (noticeflags & notice::beep) ui().beep();
    if (noticeflags & notice::flash) givenotice(notice::flash, text);
    if (noticeflags & notice::balloon) givenotice(notice::balloon, text);
    if (noticeflags & notice::message) showinformation(text);
}

ProgressFactory setprogressfactory(ProgressFactory factory)
{
    return std::exchange(installedfactory(), std::move(factory));
}

std::unique_ptr<ProgressReporter> makeprogress()
{
    const ProgressFactory& factory = installedfactory();
    return factory ? factory() : std::make_unique<ProgressReporter>();
}

namespace {
// A count, not a flag, so an inner scope that ends leaves the outer one busy.
int busycount = 0;
}  // namespace

int busytasks() { return busycount; }
BusyScope::BusyScope() { ++busycount; }
BusyScope::~BusyScope() { --busycount; }

KeepWindowAlive::KeepWindowAlive(ProgressReporter* reporter) : m_installed(reporter != nullptr)
{
    // The hook holds the bare pointer, so the reporter must outlive this object.
    if (m_installed) m_outer = numerics::setkeepalive([reporter] { reporter->keepalive(); });
}

KeepWindowAlive::~KeepWindowAlive()
{
    // Without the test, a scope made with no reporter would replace the hook in force by an
    // `m_outer` that was never filled.
    if (m_installed) numerics::setkeepalive(std::move(m_outer));
}

NoCancelStep::NoCancelStep(ProgressReporter* reporter)
    : m_reporter(reporter), m_found(reporter != nullptr ? reporter->state() : ProgressReporter::State{}),
      m_alive(reporter)
{
    if (m_reporter != nullptr) m_reporter->shownocancel();
}

NoCancelStep::~NoCancelStep()
{
    // `m_alive` is destroyed after this body, so the former hook returns only once the display is
    // restored.
    if (m_reporter != nullptr) m_reporter->restore(m_found);
}

ProgressTask::ProgressTask(const std::string& message)
    : m_reporter(makeprogress()), m_outer(std::exchange(progressform, m_reporter.get()))
{
    try {
        m_reporter->present();
        if (!message.empty()) m_reporter->setmessage(message);
    } catch (...) {
        // A constructor that throws gets no destructor call, and `m_reporter` is freed on the way
        // out; `progressform` would be left pointing at it.
        progressform = m_outer;
        throw;
    }
}

ProgressTask::~ProgressTask() { progressform = m_outer; }
