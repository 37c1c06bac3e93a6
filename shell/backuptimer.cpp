/*
 * Decides what one timer tick does with the project in memory: skip it, wait, or write the backup
 * copy. The project's status holds the change counter, the flags and the copy's file name, while
 * the keeper remembers only the last change whose backup failed. A failed write leaves the
 * backed-up flag unset, so the next tick tries again, this time with message boxes silenced. The
 * flag and the time of day are set only after a successful write.
 */
#include "shell/backuptimer.h"

#include "model/projectwriter.h"
#include "model/status.h"
#include "toolkit/progress.h"
#include "toolkit/uiservices.h"

#include <ctime>

int backupinterval(std::uint8_t backupfreq)
{
    switch (backupfreq) {
    case 1: return 300000;
    case 2: return 600000;
    case 3: return 900000;
    case 4: return 1800000;
    case 5: return 3600000;
    // Zero stands for "no timer", not for an interval without length, so a caller has to test for
    // it.
    default: return 0;
    }
}

std::string timeofdaytext()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    // "hh:mm:ss" needs nine characters with its closing zero. strftime returns the length without
    // that zero, which is the length the string is built from.
    char text[16];
    const std::size_t length = std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return {text, length};
}

namespace {

// The services in force with their message boxes silenced: a backup that failed once for this
// change fails again quietly.
class SilentMessages : public UiServices {
public:
    // Keeps a reference only, so the inner services must outlive this object.
    explicit SilentMessages(UiServices& inner) : m_inner(inner) {}
    // Only plain messages are dropped. Questions and inputs still go through, because their
    // callers need an answer.
    void message(MessageKind, const std::string&) override {}
    DialogButton ask(const std::string& text, ButtonSet buttons) override { return m_inner.ask(text, buttons); }
    std::optional<std::string> input(const InputRequest& request) override { return m_inner.input(request); }
    int choose(const std::vector<std::string>& options, const std::string& caption, int preselected) override
    {
        return m_inner.choose(options, caption, preselected);
    }
    std::optional<std::string> openfilename(const FileRequest& request) override
    {
        return m_inner.openfilename(request);
    }
    std::optional<std::string> savefilename(const FileRequest& request) override
    {
        return m_inner.savefilename(request);
    }
    std::optional<std::string> choosefolder(const std::string& title, const std::string& folder) override
    {
        return m_inner.choosefolder(title, folder);
    }
    void showtext(const std::string& caption, const std::vector<std::string>& lines) override
    {
        m_inner.showtext(caption, lines);
    }
    void showreport(const std::string& caption, const std::vector<std::string>& lines) override
    {
        m_inner.showreport(caption, lines);
    }
    void showtable(const std::string& caption, const GridData& grid) override { m_inner.showtable(caption, grid); }
    bool clipboardhastext() override { return m_inner.clipboardhastext(); }
    std::string clipboardtext() override { return m_inner.clipboardtext(); }
    void setclipboardtext(const std::string& text) override { m_inner.setclipboardtext(text); }
    bool clipboardhasimage() override { return m_inner.clipboardhasimage(); }
    void showclipboardimage(const std::string& caption) override { m_inner.showclipboardimage(caption); }
    void openexternal(const std::string& target) override { m_inner.openexternal(target); }
    void beep() override { m_inner.beep(); }
    void setbusycursor(bool busy) override { m_inner.setbusycursor(busy); }

private:
    UiServices& m_inner;
};

}  // namespace

BackupOutcome BackupKeeper::tick()
{
    Tstatus& s = *status;
    // A project that was never saved has no place for its copy beside it.
    if (!s.modified || s.backedup || s.backupfilename.empty()) return BackupOutcome::nothing;
    // Nothing is recorded here, so the same change is tried again at the next tick.
    if (busytasks() > 0) return BackupOutcome::busy;
    // The flag is needed beside the number: m_failedchange starts at 0, and a first failure at
    // change 0 would otherwise count as already reported. After a failure at change 7, further
    // ticks at 7 are silent, and a failure at change 8 is reported again.
    const bool reported = m_failed && m_failedchange == s.changes;
    bool written = false;
    if (reported) {
        // Declared before the scope that refers to it, so that it is destroyed after it.
        SilentMessages silent(ui());
        const ScopedUiServices scope(silent);
        written = writeproject(s.backupfilename, true, nullptr, "");
    } else {
        written = writeproject(s.backupfilename, true, nullptr, "");
    }
    if (!written) {
        m_failed = true;
        m_failedchange = s.changes;
        return BackupOutcome::failed;
    }
    m_failed = false;
    s.backedup = true;
    s.backuptime = timeofdaytext();
    return BackupOutcome::written;
}
