// exchange/readingprogress.h: what the "Reading progress" window shows while files are read:
// the file, the line and the count of each list, kept as texts without a window. The readers
// write into it; TReadingProgressForm draws it whenever it changes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// The lists with a count label, in the window's order (attributes have none).
enum class CountLabel : std::uint8_t {
    processes, economicflows, environmentalflows, categories, units, compartments, stages, classes,
    regions, alternatives, families, totals, industries, count
};
inline constexpr std::size_t countlabelcount = static_cast<std::size_t>(CountLabel::count);

// "Processes: ", "Economic flows: ", ...
const char* countcaption(CountLabel label);

class ReadingProgress {
public:
    // "File: -", "Line: 0" and every count label with its list's count now (0 without a project).
    ReadingProgress();
    virtual ~ReadingProgress();
    ReadingProgress(const ReadingProgress&) = delete;
    ReadingProgress& operator=(const ReadingProgress&) = delete;

    void setfile(const std::string& name);         // "File: " + name
    void setline(std::int64_t line);               // "Line: " + line
    void setcount(CountLabel label, std::int64_t count);   // caption + count
    // The count label of a list from the list's count now.
    void updatecount(CountLabel label);

    const std::string& filetext() const { return m_file; }
    const std::string& linetext() const { return m_line; }
    const std::string& counttext(CountLabel label) const { return m_counts[static_cast<std::size_t>(label)]; }

protected:
    // A text changed: the window draws it.
    virtual void changed() {}

private:
    std::string m_file;
    std::string m_line;
    std::array<std::string, countlabelcount> m_counts;
};

// The count of a list of the open project; 0 without one.
std::int32_t listcount(CountLabel label);
