// fuzz/fuzzsupport.h: what every fuzz target needs of the program around the code it drives.
// The target runs thousands of inputs a second: nothing may reach the user's files or the
// console, and a question must never wait for an answer.
#pragma once

#include "toolkit/prog.h"
#include "toolkit/uiservices.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

namespace fuzzsupport {

// Answers every question with Cancel and shows nothing.
class QuietUiServices final : public UiServices {
public:
    void message(MessageKind, const std::string&) override {}
    DialogButton ask(const std::string&, ButtonSet buttons) override
    {
        return (static_cast<unsigned>(buttons) & static_cast<unsigned>(DialogButton::cancel)) != 0 ? DialogButton::cancel
                                                                                                 : DialogButton::no;
    }
    std::optional<std::string> input(const InputRequest&) override { return std::nullopt; }
    int choose(const std::vector<std::string>&, const std::string&, int) override { return 0; }
    std::optional<std::string> openfilename(const FileRequest&) override { return std::nullopt; }
    std::optional<std::string> savefilename(const FileRequest&) override { return std::nullopt; }
    std::optional<std::string> choosefolder(const std::string&, const std::string&) override { return std::nullopt; }
    void showtext(const std::string&, const std::vector<std::string>&) override {}
    void showtable(const std::string&, const GridData&) override {}
    bool clipboardhastext() override { return false; }
    std::string clipboardtext() override { return {}; }
    void setclipboardtext(const std::string&) override {}
    bool clipboardhasimage() override { return false; }
    void showclipboardimage(const std::string&) override {}
    void openexternal(const std::string&) override {}
    void beep() override {}
    void setbusycursor(bool) override {}
};

// Stops the run with a crash report when a property of the code does not hold.
inline void require(bool holds)
{
    if (!holds) __builtin_trap();
}

// Every target is linked with fuzzsupport.cpp, whose LLVMFuzzerInitialize installs the quiet
// services and keeps the user's recent documents out of the run before the first input.

// A file of this run's own, rewritten for each input: for the code that reads only from
// files. In memory where the system has a memory file system; one descriptor serves every
// input, so that an input costs one write, not a file opened and closed; removed at exit.
class ScratchFile {
public:
    ScratchFile()
    {
        std::error_code ec;
        const std::filesystem::path folder =
            std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::string pattern = (folder / "kavla-fuzz-XXXXXX").string();
        m_fd = ::mkstemp(pattern.data());
        m_path = pattern;
    }
    ~ScratchFile()
    {
        if (m_fd >= 0) ::close(m_fd);
        std::filesystem::remove(m_path);
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    const std::string& write(std::string_view bytes)
    {
        require(m_fd >= 0 && ::ftruncate(m_fd, 0) == 0);
        for (std::size_t done = 0; done < bytes.size();) {
            const ssize_t n = ::pwrite(m_fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
            require(n > 0);
            done += static_cast<std::size_t>(n);
        }
        return m_path;
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
    int m_fd = -1;
};

inline ScratchFile& scratch()
{
    static ScratchFile file;
    return file;
}

}  // namespace fuzzsupport
