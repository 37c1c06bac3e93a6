#include "model/projectwriter.h"

#include "model/allocationdata.h"
#include "model/categories.h"
#include "model/detail/keptfactors.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/metainfofile.h"
#include "model/processes.h"
#include "model/projectdata.h"
#include "model/projectformat.h"
#include "model/simplelists.h"
#include "model/status.h"
#include "numerics/errors.h"
#include "numerics/nummatrix3.h"
#include "toolkit/atomicfile.h"
#include "toolkit/globals.h"
#include "toolkit/prog.h"
#include "toolkit/progress.h"
#include "toolkit/textfile.h"
#include "toolkit/uiservices.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace {

using C = Tprojectcount;

// --- which items a file holds

// Item i of a list is saved as file item filed[i - 1] (0: left out); order[k - 1] is the item
// saved as file item k.
struct Filemap {
    std::vector<std::int32_t> filed;
    std::vector<std::int32_t> order;

    std::int32_t operator()(std::int64_t i) const
    {
        return i >= 1 && static_cast<std::size_t>(i) <= filed.size() ? filed[static_cast<std::size_t>(i - 1)] : 0;
    }
    std::int32_t count() const { return static_cast<std::int32_t>(order.size()); }
    void keep(std::int32_t i)
    {
        order.push_back(i);
        filed[static_cast<std::size_t>(i - 1)] = count();
    }
};

Filemap mapall(std::int32_t count)
{
    Filemap map;
    map.filed.assign(static_cast<std::size_t>(count), 0);
    for (std::int32_t i = 1; i <= count; ++i) map.keep(i);
    return map;
}

Filemap mapticked(std::int32_t count, const std::vector<bool>& ticked)
{
    Filemap map;
    map.filed.assign(static_cast<std::size_t>(count), 0);
    for (std::int32_t i = 1; i <= count; ++i)
        if (static_cast<std::size_t>(i) <= ticked.size() && ticked[static_cast<std::size_t>(i - 1)]) map.keep(i);
    return map;
}

Filemap mapflags(const std::vector<bool>& included)
{
    return mapticked(static_cast<std::int32_t>(included.size()), included);
}

bool ticked(const std::vector<bool>& list, std::uint32_t i)
{
    return i >= 1 && i <= list.size() && list[i - 1];
}

// A visitor of a matrix's entries that marks row i of `needed` for every non-zero entry (i, j)
// whose column j is chosen.
auto markrows(std::vector<bool>& needed, const std::vector<bool>& chosen)
{
    return [&needed, &chosen](std::uint32_t i, std::uint32_t j, long double x) {
        if (x != 0 && ticked(chosen, j) && i <= needed.size()) needed[i - 1] = true;
    };
}

// The file indices of every kind of item a save writes: the ticked items and the flows they
// need for a selection, every item otherwise; no industries in a version without them.
struct Savedmaps {
    Filemap alternatives, processes, categories, totals, families, industries, economic, environmental;

    Savedmaps(const Tsaveselection* selection, const Tprojectlayout& layout)
    {
        if (selection) {
            alternatives = mapticked(::alternatives->count, selection->alternatives);
            processes = mapticked(::processes->count, selection->processes);
            categories = mapticked(::categories->count, selection->categories);
            totals = mapticked(::totals->count, selection->totals);
            families = mapticked(::families->count, selection->families);
            industries = mapticked(::industries->count, selection->industries);
            economic = mapflags(includedeconomicflows(*selection));
            environmental = mapflags(includedenvironmentalflows(*selection));
        } else {
            alternatives = mapall(::alternatives->count);
            processes = mapall(::processes->count);
            categories = mapall(::categories->count);
            totals = mapall(::totals->count);
            families = mapall(::families->count);
            industries = mapall(::industries->count);
            economic = mapall(::economicflows->count);
            environmental = mapall(::environmentalflows->count);
        }
        if (!layout.industries) industries = mapticked(::industries->count, {});
    }
};

// --- entries of the data matrices

struct Entry {
    std::int32_t row;      // file indices
    std::int32_t column;
    float value;
    std::uint32_t kind = 0;
    float uncertainty = 0;
};

template <class Matrix>
auto elementat(const Matrix& m, std::int32_t i, std::int32_t j) -> decltype(m.getelement(1, 1))
{
    if (i < 1 || j < 1 || static_cast<std::uint32_t>(i) > m.usedrows || static_cast<std::uint32_t>(j) > m.usedcolumns)
        return m.defaultelement;
    return m.getelement(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j));
}

// The entries of `m` whose row and column are saved, each made into an Out by `make`(file row,
// file column, value, out), which may refuse it; row by row and columns ascending, the order of
// forEachEntry. They are visited column by column and put in row order by a stable counting
// sort: a visit by rows would fetch the values from all over memory where the columns hold them
// in order, and would first build the row index of a matrix that was read whole by columns.
template <class Out, class Matrix, class Make>
std::vector<Out> rowordered(const Matrix& m, const Filemap& rows, const Filemap& columns, Make make)
{
    using Value = decltype(m.getelement(1, 1));
    std::vector<Out> bycolumn;
    std::vector<std::int32_t> rowof;
    if (m.storageform != 1) {
        bycolumn.reserve(m.entrycount);
        rowof.reserve(m.entrycount);
    }
    std::vector<std::uint32_t> start(static_cast<std::size_t>(rows.count()) + 2, 0);
    for (std::uint32_t j = 1; j <= m.usedcolumns; ++j) {
        const std::int32_t c = columns(j);
        if (c == 0) continue;
        m.forEachInColumn(j, [&](std::uint32_t i, std::uint32_t, Value x) {
            const std::int32_t r = rows(i);
            Out out;
            if (r == 0 || !make(r, c, x, out)) return;
            bycolumn.push_back(out);
            rowof.push_back(r);
            ++start[static_cast<std::size_t>(r) + 1];
        });
    }
    for (std::size_t r = 1; r < start.size(); ++r) start[r] += start[r - 1];
    std::vector<Out> sorted(bycolumn.size());
    for (std::size_t k = 0; k < bycolumn.size(); ++k) sorted[start[static_cast<std::size_t>(rowof[k])]++] = bycolumn[k];
    return sorted;
}

// The non-zero entries of `values` whose row and column are saved, row by row and columns
// ascending, with their kind and uncertainty; the companions are joined in step because they
// come in the same order.
std::vector<Entry> collectentries(const Tnummatrix& values, const Tcountmatrix* kinds, const Tnummatrix* uncertainties,
                                  const Filemap& rows, const Filemap& columns)
{
    std::vector<Entry> entries =
        rowordered<Entry>(values, rows, columns, [](std::int32_t r, std::int32_t c, long double x, Entry& out) {
            out = {r, c, static_cast<float>(x)};
            return out.value != 0;
        });
    // A spread on an amount of 0 is drawn by the calculation as any other (an industry made of a
    // process keeps its product's spread on its own output so): it is written with the value 0.
    if (kinds != nullptr && (kinds->storageform == 1 || kinds->entrycount != 0)) {
        const std::vector<Entry> spreads =
            rowordered<Entry>(*kinds, rows, columns, [](std::int32_t r, std::int32_t c, std::uint32_t k, Entry& out) {
                out = {r, c, 0.0F};
                return k != 0;
            });
        const auto before = [](const Entry& a, const Entry& b) { return std::tie(a.row, a.column) < std::tie(b.row, b.column); };
        std::vector<Entry> merged;
        merged.reserve(entries.size() + spreads.size());
        std::merge(entries.begin(), entries.end(), spreads.begin(), spreads.end(), std::back_inserter(merged), before);
        // Where a value stands too, its entry came first and stays.
        merged.erase(std::unique(merged.begin(), merged.end(),
                                 [](const Entry& a, const Entry& b) { return a.row == b.row && a.column == b.column; }),
                     merged.end());
        entries = std::move(merged);
    }
    const auto attach = [&entries, &rows, &columns](const auto& companion, auto store) {
        if (companion.storageform != 1 && companion.entrycount == 0) return;
        using Value = decltype(companion.getelement(1, 1));
        struct Cell {
            std::int32_t row, column;
            Value value;
        };
        std::size_t k = 0;
        for (const Cell& cell : rowordered<Cell>(companion, rows, columns, [](std::int32_t r, std::int32_t c, Value x, Cell& out) {
                 out = {r, c, x};
                 return true;
             })) {
            const auto before = [](const Entry& e, std::int32_t rr, std::int32_t cc) {
                return std::tie(e.row, e.column) < std::tie(rr, cc);
            };
            while (k < entries.size() && before(entries[k], cell.row, cell.column)) ++k;
            if (k < entries.size() && entries[k].row == cell.row && entries[k].column == cell.column)
                store(entries[k], cell.value);
        }
    };
    if (kinds) attach(*kinds, [](Entry& e, std::uint32_t x) { e.kind = x; });
    if (uncertainties) attach(*uncertainties, [](Entry& e, long double x) { e.uncertainty = static_cast<float>(x); });
    return entries;
}

// Entries grouped by column (file index 1..n), each group in row order.
std::vector<std::vector<Entry>> bycolumn(const std::vector<Entry>& entries, std::int32_t columns)
{
    std::vector<std::vector<Entry>> groups(static_cast<std::size_t>(columns) + 1);
    for (const Entry& e : entries) groups[static_cast<std::size_t>(e.column)].push_back(e);
    return groups;
}

struct Factor {
    std::int32_t row;
    std::int32_t process;
    std::int32_t slot;
    float value;
};

// Factors in the order the file lists them: by row, process and slot.
void sortfactors(std::vector<Factor>& factors)
{
    std::sort(factors.begin(), factors.end(), [](const Factor& a, const Factor& b) {
        return std::tie(a.row, a.process, a.slot) < std::tie(b.row, b.process, b.slot);
    });
}

// --- the partition factors of a file without bases

// The factors of the saved processes as their bases give them now, for as long as it lives: a
// file before 5.0 has no line for the bases and reads its processes back as "flexible", with
// the factors it holds, so it must hold what the calculation and Allocate processes share the
// process out by, not what was stored before a price or an amount changed (or nothing, where
// no basis ever computed them). The project keeps its own factors and descriptions: they come
// back when this object goes, whatever happened in between, as a save in an older version
// changes nothing of the project.
class AppliedBases {
public:
    // `second`: the file holds the second partitioning too; without it, the second partitioning
    // of a process calculated by it, which the file holds as the first.
    AppliedBases(const std::vector<std::int32_t>& saved, bool second)
    {
        const auto computed = [](std::uint8_t basis) {
            return basis == basisequal || basis == basisphysical || basis == basiseconomic || basis == basisstandard ||
                   basis == basisattribute;
        };
        for (const std::int32_t p : saved) {
            const Tprocess& process = processes->item(p);
            for (int w = 1; w <= (second || process.allocationmethod == allocationpartitioning2 ? 2 : 1); ++w) {
                const std::uint8_t basis = w == 1 ? process.basis1 : process.basis2;
                const std::uint8_t method = w == 1 ? allocationpartitioning1 : allocationpartitioning2;
                // Basis "none" clears the factors of the partitioning a calculation uses; of the
                // other one the factors stay as they are, as they do in the project.
                if (computed(basis) || (basis == basisnone && process.allocationmethod == method))
                    m_processes[w - 1].push_back(static_cast<std::uint32_t>(p));
            }
        }
        for (int w = 1; w <= 2; ++w) {
            std::vector<std::uint32_t>& list = m_processes[w - 1];
            if (list.empty()) continue;
            std::sort(list.begin(), list.end());
            const Tallocationdata::Stores set = allocationdata->stores(w);
            for (Tnummatrix3* store : {&set.economic, &set.industry, &set.environmental})
                m_kept.emplace_back(*store, list);
            Tstrvector& texts = w == 1 ? allocationdata->descr1 : allocationdata->descr2;
            m_texts.push_back({&texts, texts.length, {}});
            for (const std::uint32_t p : list)
                if (p <= texts.length) m_texts.back().kept.emplace_back(p, texts.getelement(p));
        }
        try {
            for (int w = 1; w <= 2; ++w)
                for (const std::uint32_t p : m_processes[w - 1])
                    allocationdata->applybasis(static_cast<std::int32_t>(p), w);
        } catch (...) {
            putback();
            throw;
        }
    }
    ~AppliedBases() { putback(); }
    AppliedBases(const AppliedBases&) = delete;
    AppliedBases& operator=(const AppliedBases&) = delete;

private:
    struct KeptTexts {
        Tstrvector* texts;
        std::uint32_t length;
        std::vector<std::pair<std::uint32_t, std::string>> kept;
    };

    void putback()
    {
        for (const KeptFactors& kept : m_kept) kept.putback();
        for (KeptTexts& t : m_texts) {
            for (auto& [p, text] : t.kept) t.texts->setelement(p, std::move(text));
            if (t.texts->length != t.length) t.texts->setsize(t.length);
        }
        m_kept.clear();
        m_texts.clear();
    }

    std::vector<std::uint32_t> m_processes[2];   // per partitioning, ascending
    std::vector<KeptFactors> m_kept;
    std::vector<KeptTexts> m_texts;
};

// --- the lines

__extension__ using uint128 = unsigned __int128;   // GCC's and Clang's 128-bit integer

// Powers of five up to 5^44, the largest whose product with a single's 24-bit mantissa stays
// below 2^128.
constexpr std::array<uint128, 45> powersoffive = [] {
    std::array<uint128, 45> powers{};
    powers[0] = 1;
    for (std::size_t k = 1; k < powers.size(); ++k) powers[k] = powers[k - 1] * 5;
    return powers;
}();

// "00" to "99".
constexpr std::array<char, 200> digitpairs = [] {
    std::array<char, 200> pairs{};
    for (std::size_t k = 0; k < 100; ++k) {
        pairs[2 * k] = static_cast<char>('0' + k / 10);
        pairs[2 * k + 1] = static_cast<char>('0' + k % 10);
    }
    return pairs;
}();

// The first 16 significant digits of |x| (finite, not 0) as a whole number, cut from its exact
// decimal expansion, and the decimal exponent of the first digit. Exact in 128-bit integers:
// |x| = m 2^e, and the digits are m 2^e 10^p cut for p = 15 - exponent. False for the few
// values too small for that (below about 1e-29).
bool leadingdigits(float x, std::uint64_t& digits, int& exponent)
{
    constexpr std::uint64_t lowest = 1'000'000'000'000'000;   // 10^15
    // A normal single is its 24-bit mantissa (the hidden bit set) times 2^(biased exponent -
    // 150); the smaller ones are too small for the digits below anyway.
    const auto bits = std::bit_cast<std::uint32_t>(x);
    const auto biased = static_cast<int>((bits >> 23) & 0xFF);
    if (biased == 0) return false;
    const std::uint64_t mantissa = (bits & 0x7FFFFF) | 0x800000;
    const int e = biased - 150;
    // floor(log10 |x|) is floor(b log10 2) or one more, for b the binary exponent of |x|
    // (1233 / 4096 is log10 2 to the precision needed over a single's range).
    int guess = ((e + 23) * 1233) >> 12;
    for (int attempt = 0; attempt < 4; ++attempt) {
        const int p = 15 - guess;
        if (p >= static_cast<int>(powersoffive.size()) || p < -23) return false;
        uint128 n = 0;
        const int shift = e + p;
        if (p >= 0) {
            const uint128 t = mantissa * powersoffive[static_cast<std::size_t>(p)];
            if (shift >= 0) n = shift >= 64 || (t >> (64 - shift)) != 0 ? ~static_cast<uint128>(0) : t << shift;
            else n = -shift >= 128 ? 0 : t >> -shift;
        } else {
            if (shift < 0 || shift > 103) return false;
            n = (static_cast<uint128>(mantissa) << shift) / powersoffive[static_cast<std::size_t>(-p)];
        }
        if (n < lowest) --guess;
        else if (n >= 10 * lowest) ++guess;
        else {
            digits = static_cast<std::uint64_t>(n);
            exponent = guess;
            return true;
        }
    }
    return false;
}

// The file's lines as Ttextfile writes them, made here in one buffer and handed on in blocks:
// the data matrices are hundreds of thousands of short number lines, and a call per line into
// the file costs more than making the line. Every line leaves in the order it was written.
//
// The bytes are put through a pointer into a buffer with room for one more number line past
// the block size, so a number line needs no check before it is made, only after.
class ProjectLines {
public:
    // `poll` is called as each block goes to the file: a save may be cancelled there.
    ProjectLines(Ttextfile& file, std::function<void()> poll)
        : m_file(file), m_poll(std::move(poll)), m_buffer(std::make_unique<char[]>(blockbytes + numberroom)),
          m_at(m_buffer.get())
    {
    }

    void writeint(std::int32_t n) { whole(n); }

    void writestring(const std::string& s)
    {
        // Ttextfile refuses a text with a line break; it answers for it as it always did.
        if (haslinebreak(s)) {
            flush();
            m_file.writestring(s);
            return;
        }
        writeplain(s);
    }

    // A text the caller knows to hold no line break.
    void writeplain(std::string_view s)
    {
        put(s.data(), s.size());
        endline();
    }

    static bool haslinebreak(std::string_view s)
    {
        return std::any_of(s.begin(), s.end(), [](char c) { return c == '\r' || c == '\n'; });
    }

    void writeboolean(bool b)
    {
        flush();
        m_file.writeboolean(b);
    }

    void writerepeated(const std::string& lines, std::uint32_t times)
    {
        flush();
        m_file.writerepeated(lines, times);
        if (m_poll) m_poll();
    }

    // As Ttextfile::writenum: a whole value as an integer, any other in the real form (sign or
    // blank, 15 significant digits rounded half away from zero from its exact decimal
    // expansion, "E", sign, four exponent digits).
    void writenum(float x)
    {
        constexpr float int64limit = 9223372036854775808.0F;   // 2^63, exact as a single
        if (!std::isfinite(x) || ((x == std::trunc(x)) && !(x >= -int64limit && x < int64limit))) {
            flush();
            m_file.writenum(x);
            return;
        }
        if (x == std::trunc(x)) return whole(static_cast<std::int64_t>(x));
        std::uint64_t digits = 0;
        int exponent = 0;
        if (!leadingdigits(x, digits, exponent)) return realform(x);
        // Half away from zero on the 16th digit.
        std::uint64_t kept = digits / 10 + (digits % 10 >= 5 ? 1 : 0);
        if (kept == 1'000'000'000'000'000) {
            kept /= 10;
            ++exponent;
        }
        char* at = m_at;
        at[0] = x < 0 ? '-' : ' ';
        at[2] = '.';
        for (int k = 16; k > 2; k -= 2, kept /= 100) std::memcpy(at + k - 1, digitpairs.data() + 2 * (kept % 100), 2);
        at[1] = static_cast<char>('0' + kept);
        m_at = at + 17;
        exponentpart(exponent);
    }

    // Hands every line made so far to the file.
    void flush()
    {
        if (m_poll) m_poll();
        if (m_at == m_buffer.get()) return;
        m_file.writelines(std::string_view(m_buffer.get(), static_cast<std::size_t>(m_at - m_buffer.get())), m_lines);
        m_at = m_buffer.get();
        m_lines = 0;
    }

private:
    static constexpr std::size_t blockbytes = std::size_t{1} << 20;
    // The longest number line: sign, 15 digits, point, "E", sign, four digits, line end.
    static constexpr std::size_t numberroom = 64;

    Ttextfile& m_file;
    std::function<void()> m_poll;
    std::unique_ptr<char[]> m_buffer;
    char* m_at;                   // where the next byte goes
    std::uint32_t m_lines = 0;    // lines in the buffer

    char* blockend() const { return m_buffer.get() + blockbytes; }

    // A text of any length: what does not fit goes out first, so a long text takes no more room.
    void put(const char* bytes, std::size_t size)
    {
        while (size > static_cast<std::size_t>(blockend() - m_at)) {
            const auto part = static_cast<std::size_t>(blockend() - m_at);
            std::memcpy(m_at, bytes, part);
            m_at += part;
            bytes += part;
            size -= part;
            flush();
        }
        std::memcpy(m_at, bytes, size);
        m_at += size;
    }

    void whole(std::int64_t n)
    {
        m_at = std::to_chars(m_at, m_at + 24, n).ptr;
        endline();
    }

    void endline()
    {
        m_at[0] = '\r';
        m_at[1] = '\n';
        m_at += 2;
        if (++m_lines >= 1U << 30 || m_at >= blockend()) flush();
    }

    void exponentpart(int exponent)
    {
        char* at = m_at;
        at[0] = 'E';
        at[1] = exponent < 0 ? '-' : '+';
        const int magnitude = exponent < 0 ? -exponent : exponent;
        at[2] = static_cast<char>('0' + magnitude / 1000 % 10);
        std::memcpy(at + 3, digitpairs.data() + 2 * (magnitude / 10 % 100), 2);
        at[5] = static_cast<char>('0' + magnitude % 10);
        m_at = at + 6;
        endline();
    }

    // The real form through the exact decimal expansion that to_chars gives, for the values
    // leadingdigits leaves (the smallest singles).
    void realform(float x)
    {
        char buffer[64];
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(static_cast<double>(x)),
                                           std::chars_format::scientific, 44);
        const std::string_view all(buffer, static_cast<std::size_t>(written.ptr - buffer));
        const std::size_t e = all.find('e');
        char digits[16];   // the first 16 significant digits
        digits[0] = all[0];
        for (std::size_t k = 1; k < 16; ++k) digits[k] = all[k + 1];
        int exponent = 0;
        std::from_chars(all.data() + e + (all[e + 1] == '+' ? 2 : 1), all.data() + all.size(), exponent);
        if (digits[15] >= '5') {
            int k = 15;
            while (k > 0 && digits[k - 1] == '9') digits[--k] = '0';
            if (k == 0) {
                digits[0] = '1';
                ++exponent;
            } else {
                ++digits[k - 1];
            }
        }
        char* at = m_at;
        at[0] = x < 0 ? '-' : ' ';
        at[1] = digits[0];
        at[2] = '.';
        std::memcpy(at + 3, digits + 1, 14);
        m_at = at + 17;
        exponentpart(exponent);
    }
};

// --- the writer

class ProjectFileWriter {
public:
    ProjectFileWriter(Ttextfile& file, Tprojectversion version, const Tsaveselection* selection, ProgressReporter& progress)
        : f(file, [this] { poll(); }), layout(version), m_progress(progress)
    {
        Savedmaps saved(selection, layout);
        alternativemap = std::move(saved.alternatives);
        processmap = std::move(saved.processes);
        categorymap = std::move(saved.categories);
        totalmap = std::move(saved.totals);
        familymap = std::move(saved.families);
        industrymap = std::move(saved.industries);
        economicmap = std::move(saved.economic);
        environmentalmap = std::move(saved.environmental);
        if (selection) valuesfromsets();
        collect();
    }

    void write()
    {
        stage("Status: writing sizes");
        f.writestring(projectversionline(layout.version));
        writecounts();
        writeheader();
        stage("Status: writing economic flows");
        writeeconomicflows();
        stage("Status: writing environmental flows");
        writeenvironmentalflows();
        stage("Status: writing processes");
        writeprocesses();
        stage("Status: writing industries");
        if (layout.industries) writeindustries();
        stage("Status: writing categories");
        writecategories();
        stage("Status: writing technology matrix");
        section(projectsection::technologymatrix);
        writematrix(technology, technologyuncertain, economicmap.count(), processmap.count());
        if (layout.industries) {
            writeentries(industrytable, true);
            writeentries(industryinput, true);
            writeentries(interindustry, true);
        }
        stage("Status: writing intervention matrix");
        section(projectsection::interventionmatrix);
        writematrix(intervention, interventionuncertain, environmentalmap.count(), processmap.count());
        if (layout.industries) writeentries(industryintervention, true);
        stage("Status: writing tallocation matrix");
        section(projectsection::tallocationmatrix);
        writefactors(economicpartitioning1);
        if (layout.secondpartitioning) writefactors(economicpartitioning2);
        if (layout.industries) {
            writefactors(industrypartitioning1);
            writefactors(industrypartitioning2);
        }
        stage("Status: writing iallocation matrix");
        section(projectsection::iallocationmatrix);
        writefactors(environmentalpartitioning1);
        if (layout.secondpartitioning) {
            writefactors(environmentalpartitioning2);
            writedescriptions(descriptions1);
            writedescriptions(descriptions2);
        }
        stage("Status: writing characterisation matrix");
        section(projectsection::characterisationmatrix);
        // The dense kind block of the old layout runs per category over the flows, so the
        // categories stand as the block's "columns" here.
        writematrix(characterisation, characterisationuncertain, environmentalmap.count(), categorymap.count(), true);
        stage("Status: writing project information");
        writeprojectinformation();
        if (layout.additionalinformation) writeadditionalinformation();
        f.flush();
        // A Cancel pressed since the last look still stops the file from taking its place.
        poll(true);
    }

private:
    ProjectLines f;
    Tprojectlayout layout;
    ProgressReporter& m_progress;
    Filemap alternativemap, processmap, categorymap, totalmap, familymap, industrymap, economicmap, environmentalmap;
    std::vector<std::int32_t> m_functional;   // see functionalflows
    std::optional<std::string> m_plainallocation;   // see plainallocationlines
    std::vector<std::int32_t> m_detailed;                          // see writeallocationrow

    std::vector<Entry> technology, industrytable, industryinput, interindustry, intervention, industryintervention,
        characterisation;
    std::vector<Entry> technologyuncertain, interventionuncertain, characterisationuncertain;
    std::vector<Factor> economicpartitioning1, economicpartitioning2, environmentalpartitioning1,
        environmentalpartitioning2, industrypartitioning1, industrypartitioning2;
    std::vector<std::pair<std::int32_t, std::string>> descriptions1, descriptions2;
    // Normalisation values per category (index c - 1) of the saved families whose total set is
    // not saved; see valuesfromsets.
    std::map<std::int32_t, std::vector<float>> m_setvalues;
    std::chrono::steady_clock::time_point m_lastpoll{};

    void stage(const char* text)
    {
        m_progress.step();
        m_progress.setmessage(text);
    }

    // Lets the progress window take a click on Cancel now and then (a check costs a round of
    // window events); a cancelled save goes no further.
    void poll(bool atonce = false)
    {
        const auto now = std::chrono::steady_clock::now();
        if (!atonce && m_lastpoll != std::chrono::steady_clock::time_point{} &&
            now - m_lastpoll < std::chrono::milliseconds(50))
            return;
        m_lastpoll = now;
        if (m_progress.cancelled()) throw SaveCancelled();
    }

    // A family that normalises by a total set the selection leaves out would be written with no
    // set, and its per-category values are whatever the families window last computed, if
    // ever. It is written with the values the calculation takes from the set now: for each
    // category the sum over all environmental flows of factor x total, in the calculation's
    // order and precision, so that the saved part normalises and weighs as the whole project.
    void valuesfromsets()
    {
        for (const std::int32_t fam : familymap.order) {
            const Tfamily& family = families->item(fam);
            const std::int32_t set = family.totalset;
            if (set == 0 || totalmap(set) != 0 || family.withoutnormalisation != 0 || !totals->isitem(set)) continue;
            std::vector<float>& values = m_setvalues[fam];
            values.assign(static_cast<std::size_t>(categories->count), 0.0F);
            const Tnummatrix& factors = categorydata->cmatrix;
            const Tnummatrix& totalsof = totaldata->totmatrix;
            const auto column = static_cast<std::uint32_t>(set);
            for (std::int32_t c = 1; c <= categories->count && static_cast<std::uint32_t>(c) <= factors.usedrows; ++c) {
                long double sum = 0;
                factors.forEachInRow(static_cast<std::uint32_t>(c), [&](std::uint32_t, std::uint32_t g, long double q) {
                    if (g <= totalsof.usedrows && column <= totalsof.usedcolumns)
                        sum += q * static_cast<long double>(totalsof.getelement(g, column));
                });
                values[static_cast<std::size_t>(c - 1)] = static_cast<float>(sum);
            }
        }
    }

    void text(const std::string& s)
    {
        // Nearly every text has no line break to encode and goes out as it is.
        if (ProjectLines::haslinebreak(s)) f.writestring(encodefiletext(s));
        else f.writeplain(s);
    }
    void flag(bool b) { f.writeint(b ? 1 : 0); }

    void number(float x) { f.writenum(x); }
    void section(std::string_view header)
    {
        if (layout.sectionheaders) f.writestring(std::string(header));
    }
    // A unit or region line: the value, from 5.0 joined with the locked flag.
    void lockedline(std::int32_t value, std::uint8_t locked)
    {
        if (layout.joinedlines) f.writestring(joinedlockedline(value, locked != 0));
        else f.writeint(value);
    }

    // Non-zero uncertainties whose row and column are saved (the old layout's lists).
    static std::vector<Entry> uncertainentries(const Tnummatrix& unc, const Filemap& rows, const Filemap& columns)
    {
        return collectentries(unc, nullptr, nullptr, rows, columns);
    }

    // The number of functional flows of file process k. Counted for all processes at the first
    // question, which only a project with allocation factors or descriptions asks.
    std::int32_t functionalflows(std::int32_t k)
    {
        if (m_functional.empty()) {
            m_functional.assign(static_cast<std::size_t>(processmap.count()) + 1, 0);
            for (std::int32_t q = 1; q <= processmap.count(); ++q)
                m_functional[static_cast<std::size_t>(q)] =
                    processdata->countfunctionalflows(processmap.order[static_cast<std::size_t>(q - 1)]);
        }
        return m_functional[static_cast<std::size_t>(k)];
    }

    // A version without the second partitioning holds a process calculated by it as one of the
    // first, with the factors it is calculated with: read back, it solves as it does now (its
    // method alone, with none of its factors, would leave it making nothing).
    bool secondasfirst(std::int32_t p) const
    {
        return !layout.secondpartitioning && processes->item(p).allocationmethod == allocationpartitioning2;
    }

    // The factors of `store` of the saved processes for which `of` holds (by project index).
    template <class Of> std::vector<Factor> collectfactors(const Tnummatrix3& store, const Filemap& rows, const Of& of)
    {
        std::vector<Factor> factors;
        store.forEachEntry([&](std::uint32_t i, std::uint32_t j, std::uint32_t k, long double x) {
            const float value = static_cast<float>(x);
            const std::int32_t r = rows(i), p = processmap(j);
            if (value == 0 || r == 0 || p == 0 || !of(static_cast<std::int32_t>(j))) return;
            // Only a process with several functions has factors, and only for its own slots.
            const std::int32_t n = functionalflows(p);
            if (n > 1 && static_cast<std::int32_t>(k) <= n) factors.push_back({r, p, static_cast<std::int32_t>(k), value});
        });
        sortfactors(factors);
        return factors;
    }
    std::vector<Factor> collectfactors(const Tnummatrix3& store, const Filemap& rows)
    {
        return collectfactors(store, rows, [](std::int32_t) { return true; });
    }
    // The first partitioning as the file holds it (see secondasfirst).
    std::vector<Factor> firstpartitioning(const Tnummatrix3& first, const Tnummatrix3& second, const Filemap& rows)
    {
        if (layout.secondpartitioning) return collectfactors(first, rows);
        std::vector<Factor> factors = collectfactors(first, rows, [this](std::int32_t p) { return !secondasfirst(p); });
        const std::vector<Factor> moved = collectfactors(second, rows, [this](std::int32_t p) { return secondasfirst(p); });
        if (moved.empty()) return factors;
        factors.insert(factors.end(), moved.begin(), moved.end());
        sortfactors(factors);
        return factors;
    }

    std::vector<std::pair<std::int32_t, std::string>> collectdescriptions(const Tstrvector& texts)
    {
        std::vector<std::pair<std::int32_t, std::string>> list;
        for (std::int32_t k = 1; k <= processmap.count(); ++k) {
            const auto p = static_cast<std::uint32_t>(processmap.order[static_cast<std::size_t>(k - 1)]);
            if (p > texts.length) continue;
            std::string s = texts.getelement(p);
            if (!s.empty() && functionalflows(k) > 1) list.emplace_back(k, std::move(s));
        }
        return list;
    }

    void collect()
    {
        technology = collectentries(processdata->tmatrix, &processdata->tmatrixdistr, &processdata->tmatrixunc,
                                    economicmap, processmap);
        intervention = collectentries(processdata->imatrix, &processdata->imatrixdistr, &processdata->imatrixunc,
                                      environmentalmap, processmap);
        characterisation = collectentries(categorydata->cmatrix, &categorydata->cmatrixdistr,
                                          &categorydata->cmatrixunc, categorymap, environmentalmap);
        if (layout.uncertaintycounts) {
            technologyuncertain = uncertainentries(processdata->tmatrixunc, economicmap, processmap);
            interventionuncertain = uncertainentries(processdata->imatrixunc, environmentalmap, processmap);
            characterisationuncertain = uncertainentries(categorydata->cmatrixunc, categorymap, environmentalmap);
        }
        if (layout.industries) {
            industrytable = collectentries(industrydata->hmatrix, &industrydata->hmatrixdistr,
                                           &industrydata->hmatrixunc, economicmap, industrymap);
            industryinput = collectentries(processdata->hmatrix, &processdata->hmatrixdistr, &processdata->hmatrixunc,
                                           industrymap, processmap);
            interindustry = collectentries(industrydata->tmatrix, &industrydata->tmatrixdistr,
                                           &industrydata->tmatrixunc, industrymap, industrymap);
            industryintervention = collectentries(industrydata->imatrix, &industrydata->imatrixdistr,
                                                  &industrydata->imatrixunc, environmentalmap, industrymap);
        }
        // Without a line for the bases, the factors the bases give now; the project keeps its own.
        std::optional<AppliedBases> applied;
        if (!layout.joinedlines) applied.emplace(processmap.order, layout.secondpartitioning);
        const Tallocationdata& data = *allocationdata;
        economicpartitioning1 = firstpartitioning(data.tmatrixall1, data.tmatrixall2, economicmap);
        environmentalpartitioning1 = firstpartitioning(data.imatrixall1, data.imatrixall2, environmentalmap);
        if (layout.industries) {
            industrypartitioning1 = collectfactors(data.hmatrixall1, industrymap);
            industrypartitioning2 = collectfactors(data.hmatrixall2, industrymap);
        }
        if (layout.secondpartitioning) {
            economicpartitioning2 = collectfactors(data.tmatrixall2, economicmap);
            environmentalpartitioning2 = collectfactors(data.imatrixall2, environmentalmap);
            descriptions1 = collectdescriptions(data.descr1);
            descriptions2 = collectdescriptions(data.descr2);
        }
    }

    std::int32_t countof(Tprojectcount count) const
    {
        const auto size = [](const auto& list) { return static_cast<std::int32_t>(list.size()); };
        switch (count) {
        case C::units: return units->count;
        case C::klasses: return klasses->count;
        case C::stages: return stages->count;
        case C::compartments: return compartments->count;
        case C::regions: return regions->count;
        case C::attributes: return attributes->count;
        case C::alternatives: return alternativemap.count();
        case C::processes: return processmap.count();
        case C::economicflows: return economicmap.count();
        case C::environmentalflows: return environmentalmap.count();
        case C::industries: return industrymap.count();
        case C::totals: return totalmap.count();
        case C::families: return familymap.count();
        case C::categories: return categorymap.count();
        case C::technologyentries: return size(technology);
        case C::industrytableentries: return size(industrytable);
        case C::industryinputentries: return size(industryinput);
        case C::interindustryentries: return size(interindustry);
        case C::interventionentries: return size(intervention);
        case C::industryinterventionentries: return size(industryintervention);
        case C::characterisationentries: return size(characterisation);
        case C::economicpartitioning1: return size(economicpartitioning1);
        case C::environmentalpartitioning1: return size(environmentalpartitioning1);
        case C::economicpartitioning2: return size(economicpartitioning2);
        case C::environmentalpartitioning2: return size(environmentalpartitioning2);
        case C::descriptions1: return size(descriptions1);
        case C::descriptions2: return size(descriptions2);
        case C::industrypartitioning1: return size(industrypartitioning1);
        case C::industrypartitioning2: return size(industrypartitioning2);
        case C::technologyuncertainties: return size(technologyuncertain);
        case C::interventionuncertainties: return size(interventionuncertain);
        case C::characterisationuncertainties: return size(characterisationuncertain);
        }
        return 0;
    }

    void writecounts()
    {
        for (const Tprojectcount count : layout.countlines()) f.writeint(countof(count));
    }

    template <class List>
    void names(const List& list)
    {
        for (std::int32_t i = 1; i <= list.count; ++i) text(list.item(i).name);
    }

    void writeheader()
    {
        const Tproject& project = projectdata->project;
        text(project.description);
        text(project.author);
        text(project.date);
        names(*units);
        if (layout.klasses) names(*klasses);
        if (layout.stages) names(*stages);
        if (layout.compartments) names(*compartments);
        if (layout.regions) names(*regions);
        if (layout.attributes)
            for (std::int32_t i = 1; i <= attributes->count; ++i) {
                text(attributes->item(i).name);
                f.writeint(attributes->item(i).unit);
            }
        if (layout.protection) {
            flag(protection.editalternatives);
            flag(protection.editprocesses);
            flag(protection.editcategories);
            flag(protection.editfamilies);
            flag(protection.edittotals);
            // The file format keeps the lock's password in the file; it is an edit lock, not
            // a credential, and it is never logged or shown.
            text(protection.password);
        }
    }

    // The EcoSpold data-set number of an item that carries a source id; 0 otherwise.
    template <class Record>
    static std::int32_t datasetnumber(const Record& r)
    {
        if constexpr (requires { r.sourceid.number; }) return static_cast<std::int32_t>(r.sourceid.number);
        else return 0;
    }

    void attributevalues(const Tnumvector& values)
    {
        for (std::int32_t a = 1; a <= attributes->count; ++a)
            number(static_cast<std::uint32_t>(a) <= values.length ? static_cast<float>(values.getelement(static_cast<std::uint32_t>(a))) : 0.0F);
    }

    void writeeconomicflows()
    {
        section(projectsection::economicflows);
        if (layout.processallocation) m_plainallocation = plainallocationlines(economicmap);
        for (const std::int32_t e : economicmap.order) {
            const Teconomicflow& flow = economicflows->item(e);
            text(flow.name);
            if (layout.codes) text(flow.code);
            if (layout.datasetnumbers) f.writeint(datasetnumber(flow));
            if (layout.klasses) f.writeint(flow.klass);
            if (layout.economicflowregion) f.writeint(flow.region);
            if (layout.economicflowprice) number(flow.price);
            if (layout.infrastructure) f.writeboolean(flow.infra != 0);
            if (layout.attributes) attributevalues(flow.attributevalues);
            f.writeint(flow.unit);
            f.writeint(filekind(flow.kind));
            f.writeint(filecutoff(flow.cutoff));
            if (!layout.processallocation) {
                f.writeint(formerallocationtruncate);
                f.writeint(formerallocationequivalent);
                number(formerallocationexchange);
                continue;
            }
            writeallocationrow(e);
        }
    }

    // The allocation triples of economic flow e for every written process, in file order. The
    // format has three lines for every flow and process, so this is the one loop over all
    // pairs; a pair without stored details is the same three prepared lines every time, and
    // only the processes that hold details in row e are looked up and formatted.
    void writeallocationrow(std::int32_t e)
    {
        const Tallocationdata& data = *allocationdata;
        std::vector<std::int32_t>& detailed = m_detailed;   // file processes with details in row e
        detailed.clear();
        const auto note = [&](std::uint32_t, std::uint32_t p, auto) {
            if (const std::int32_t k = processmap(p)) detailed.push_back(k);
        };
        const auto row = static_cast<std::uint32_t>(e);
        if (row <= data.truncate.usedrows) data.truncate.forEachInRow(row, note);
        if (row <= data.equivalentflow.usedrows) data.equivalentflow.forEachInRow(row, note);
        if (row <= data.processexchange.usedrows) data.processexchange.forEachInRow(row, note);
        std::sort(detailed.begin(), detailed.end());
        detailed.erase(std::unique(detailed.begin(), detailed.end()), detailed.end());

        std::int32_t next = 1;   // the first file process not yet written
        const auto plain = [&](std::int32_t until) {
            if (m_plainallocation && until > next) {
                f.writerepeated(*m_plainallocation, static_cast<std::uint32_t>(until - next));
                next = until;
            }
            for (; next < until; ++next) writeallocationtriple(e, processmap.order[static_cast<std::size_t>(next - 1)]);
        };
        for (const std::int32_t k : detailed) {
            plain(k);
            writeallocationtriple(e, processmap.order[static_cast<std::size_t>(k - 1)]);
            next = k + 1;
        }
        plain(processmap.count() + 1);
    }

    void writeallocationtriple(std::int32_t e, std::int32_t p)
    {
        const Tallocationdata& data = *allocationdata;
        flag(elementat(data.truncate, e, p) != 0);
        f.writeint(economicmap(elementat(data.equivalentflow, e, p)));
        number(static_cast<float>(elementat(data.processexchange, e, p)));
    }

    // The three lines of a pair that holds no stored details: the matrices' default elements.
    // Only whole exchange rates are prepared here (the lines of writenum and writeint agree on
    // them); any other default takes the ordinary path for every pair.
    static std::optional<std::string> plainallocationlines(const Filemap& economicmap)
    {
        const Tallocationdata& data = *allocationdata;
        const float exchange = static_cast<float>(data.processexchange.defaultelement);
        if (!(exchange == std::trunc(exchange) && std::fabs(exchange) < 1e9F)) return std::nullopt;
        return std::string(data.truncate.defaultelement != 0 ? "1" : "0") + "\r\n" +
               std::to_string(economicmap(data.equivalentflow.defaultelement)) + "\r\n" +
               std::to_string(static_cast<std::int32_t>(exchange)) + "\r\n";
    }

    void writeenvironmentalflows()
    {
        section(projectsection::environmentalflows);
        for (const std::int32_t e : environmentalmap.order) {
            const Tenvironmentalflow& flow = environmentalflows->item(e);
            text(flow.name);
            if (layout.codes) text(flow.code);
            if (layout.datasetnumbers) f.writeint(datasetnumber(flow));
            f.writeint(flow.unit);
            if (layout.compartments) f.writeint(flow.compartment);
            if (layout.itemregions) f.writeint(flow.region);
            if (layout.attributes) attributevalues(flow.attributevalues);
        }
    }

    void writeprocesses()
    {
        section(projectsection::processes);
        for (const std::int32_t p : processmap.order) {
            const Tprocess& process = processes->item(p);
            text(process.name);
            if (layout.codes) text(process.code);
            if (layout.datasetnumbers) f.writeint(datasetnumber(process));
            text(process.description);
            text(process.author);
            text(process.date);
            lockedline(process.unit, process.locked);
            if (layout.stages) f.writeint(process.stage);
            if (layout.regions) f.writeint(process.region);
            // A version without attributes still has the attribute fields, but no attribute is
            // saved for them to name: written as 0, as every reference to an item left out.
            const auto attribute = [&](std::int32_t a) { return layout.attributes ? a : 0; };
            if (layout.joinedlines)
                f.writestring(joinedallocationline(process.allocationmethod, process.basis1, process.basis2,
                                                   attribute(process.attribute1), attribute(process.attribute2)));
            else
                f.writeint(secondasfirst(p) ? static_cast<std::int32_t>(allocationpartitioning1) : process.allocationmethod);
        }
    }

    void writeindustries()
    {
        section(projectsection::industries);
        for (const std::int32_t i : industrymap.order) {
            const Tindustry& industry = industries->item(i);
            text(industry.name);
            text(industry.code);
            text(industry.description);
            text(industry.author);
            text(industry.date);
            lockedline(industry.unit, industry.locked);
            f.writeint(industry.stage);
            f.writeint(industry.region);
        }
    }

    void familyblock(std::int32_t family, std::int32_t category)
    {
        const Tfamilydata& d = *familydata;
        flag(elementat(d.categoryselect, family, category));
        if (const auto set = m_setvalues.find(family); set != m_setvalues.end()) {
            // The set's totals carry their spread flow by flow; a value per category has none.
            number(set->second[static_cast<std::size_t>(category - 1)]);
            if (layout.familyuncertainty) {
                f.writeint(0);
                number(0);
            }
        } else {
            number(static_cast<float>(elementat(d.totalmatrix, family, category)));
            if (layout.familyuncertainty) {
                f.writeint(static_cast<std::int32_t>(elementat(d.totalmatrixdistr, family, category)));
                number(static_cast<float>(elementat(d.totalmatrixunc, family, category)));
            }
        }
        number(static_cast<float>(elementat(d.weightmatrix, family, category)));
        if (layout.familyuncertainty) {
            f.writeint(static_cast<std::int32_t>(elementat(d.weightmatrixdistr, family, category)));
            number(static_cast<float>(elementat(d.weightmatrixunc, family, category)));
        }
    }

    void writecategories()
    {
        section(projectsection::categories);
        for (const std::int32_t c : categorymap.order) {
            const Tcategory& category = categories->item(c);
            text(category.name);
            if (layout.codes) text(category.code);
            if (layout.datasetnumbers) f.writeint(category.number);
            text(category.description);
            text(category.author);
            text(category.date);
            lockedline(category.unit, category.locked);
            if (layout.itemregions) f.writeint(category.region);
            if (layout.families) {
                for (const std::int32_t family : familymap.order) familyblock(family, c);
            } else {
                // One block, that of the file's family 1 (none saved: an empty block).
                familyblock(familymap.order.empty() ? 0 : familymap.order.front(), c);
            }
        }
        if (layout.totals) writetotals();
        if (layout.families) writefamilies();
    }

    void writetotals()
    {
        const auto entries = bycolumn(collectentries(totaldata->totmatrix, &totaldata->totmatrixdistr,
                                                     &totaldata->totmatrixunc, environmentalmap, totalmap),
                                      totalmap.count());
        for (std::int32_t k = 1; k <= totalmap.count(); ++k) {
            const Ttotal& total = totals->item(totalmap.order[static_cast<std::size_t>(k - 1)]);
            text(total.name);
            text(total.description);
            text(total.author);
            text(total.date);
            if (layout.itemregions) lockedline(total.region, total.locked);
            const auto& list = entries[static_cast<std::size_t>(k)];
            f.writeint(static_cast<std::int32_t>(list.size()));
            for (const Entry& e : list) {
                f.writeint(e.row);
                number(e.value);
                f.writeint(static_cast<std::int32_t>(e.kind));
                number(e.uncertainty);
            }
        }
    }

    void writefamilies()
    {
        for (const std::int32_t fam : familymap.order) {
            const Tfamily& family = families->item(fam);
            text(family.name);
            text(family.description);
            text(family.author);
            text(family.date);
            if (layout.familyflags) {
                flag(family.withoutnormalisation != 0);
                flag(family.equalweights != 0);
            }
            if (layout.totals) f.writeint(totalmap(family.totalset));
            if (layout.familyunit) {
                lockedline(family.unit, family.locked);
                flag(family.noyear != 0);
            }
        }
    }

    // An entry list in the form of the version: three lines before 2.3, then kind and (for a
    // kind other than 0) uncertainty. Industry lists always carry the kind.
    void writeentries(const std::vector<Entry>& entries, bool withkind)
    {
        for (const Entry& e : entries) {
            f.writeint(e.row);
            f.writeint(e.column);
            number(e.value);
            if (!withkind) continue;
            f.writeint(static_cast<std::int32_t>(e.kind));
            if (e.kind != 0) number(e.uncertainty);
        }
    }

    // A process-side matrix with, in 2.2, the dense kinds and the uncertainty list. The dense
    // block runs over the `blockcolumns` (processes, or categories for the characterisation
    // matrix) and within each over the `blockrows` flows.
    void writematrix(const std::vector<Entry>& entries, const std::vector<Entry>& uncertain, std::int32_t blockrows,
                     std::int32_t blockcolumns, bool rowsareblocks = false)
    {
        writeentries(entries, layout.entrykinds);
        if (!layout.densekindlayout) return;
        // Kinds are stored with the entries; an uncertainty without a value has kind 0 here.
        std::vector<std::vector<std::pair<std::int32_t, std::uint32_t>>> kinds(static_cast<std::size_t>(blockcolumns) + 1);
        for (const Entry& e : entries) {
            const std::int32_t block = rowsareblocks ? e.row : e.column;
            const std::int32_t within = rowsareblocks ? e.column : e.row;
            if (e.kind != 0) kinds[static_cast<std::size_t>(block)].emplace_back(within, e.kind);
        }
        for (std::int32_t b = 1; b <= blockcolumns; ++b) {
            auto& list = kinds[static_cast<std::size_t>(b)];
            std::sort(list.begin(), list.end());
            std::size_t next = 0;
            for (std::int32_t r = 1; r <= blockrows; ++r) {
                std::uint32_t kind = 0;
                if (next < list.size() && list[next].first == r) kind = list[next++].second;
                f.writeint(static_cast<std::int32_t>(kind));
            }
        }
        for (const Entry& e : uncertain) {
            f.writeint(e.row);
            f.writeint(e.column);
            number(e.value);
        }
    }

    void writefactors(const std::vector<Factor>& factors)
    {
        for (const Factor& x : factors) {
            f.writeint(x.row);
            f.writeint(x.process);
            f.writeint(x.slot);
            number(x.value);
        }
    }

    void writedescriptions(const std::vector<std::pair<std::int32_t, std::string>>& list)
    {
        for (const auto& [process, description] : list) {
            f.writeint(process);
            text(description);
        }
    }

    void writealternative(std::int32_t a, const std::vector<Entry>& demand, const std::vector<Entry>& industrydemand)
    {
        static const Talternative none{};
        const Talternative& alternative = a == 0 ? none : alternatives->item(a);
        text(alternative.name);
        text(alternative.description);
        text(alternative.author);
        text(alternative.date);
        if (layout.joinedlines) f.writestring(joinedcostline(alternative.cost, alternative.locked != 0));
        else if (layout.costs) number(alternative.cost);
        if (!layout.alternativeentries) {
            std::size_t next = 0;
            for (std::int32_t e = 1; e <= economicmap.count(); ++e) {
                float amount = 0;
                if (next < demand.size() && demand[next].row == e) amount = demand[next++].value;
                number(amount);
            }
            return;
        }
        f.writeint(static_cast<std::int32_t>(demand.size()));
        for (const Entry& e : demand) {
            f.writeint(e.row);
            number(e.value);
        }
        if (!layout.industries) return;
        f.writeint(static_cast<std::int32_t>(industrydemand.size()));
        for (const Entry& e : industrydemand) {
            f.writeint(e.row);
            number(e.value);
        }
    }

    void writeprojectinformation()
    {
        section(projectsection::projectinformation);
        const auto demand = bycolumn(collectentries(alternativedata->fmatrix, nullptr, nullptr, economicmap, alternativemap),
                                     alternativemap.count());
        const auto industrydemand =
            bycolumn(collectentries(alternativedata->ymatrix, nullptr, nullptr, industrymap, alternativemap),
                     alternativemap.count());
        const std::int32_t written = layout.alternativelist ? alternativemap.count() : 1;
        static const std::vector<Entry> nothing;
        for (std::int32_t k = 1; k <= written; ++k) {
            const bool exists = k <= alternativemap.count();
            writealternative(exists ? alternativemap.order[static_cast<std::size_t>(k - 1)] : 0,
                             exists ? demand[static_cast<std::size_t>(k)] : nothing,
                             exists ? industrydemand[static_cast<std::size_t>(k)] : nothing);
        }
        const Tprojectdata& p = *projectdata;
        text(p.defaultauthor);
        if (layout.costs) text(p.costunit);
        if (layout.financialflags) {
            flag(p.financialeconomicflows);
            flag(p.financialenvironmentalflows);
            flag(p.financialalternatives);
        }
        f.writeint(p.solutionmethod);
        if (layout.blockflags) {
            flag(p.blockA11);
            flag(p.blockA12);
            flag(p.blockA21);
            flag(p.blockA22);
        }
        if (layout.inversionoptions) {
            f.writeint(p.inversionmethod);
            f.writeint(p.pseudoinversionmethod);
            f.writeint(p.inversionprecision);
        }
        if (layout.rescaling) f.writeint(filerescaling(p.rescaling));
        if (layout.completeness) {
            flag(p.completeness);
            f.writeint(p.skipempty);
        }
        flag(p.automaticcutoff);
        if (layout.includelabelsline) flag(programsettings->includelabels);
        if (layout.detailslines) {
            flag(programsettings->fulldetails);
            f.writeint(digits);
        }
        if (layout.montecarloline) f.writeint(sessionsettings->montecarloruns);
        if (layout.families) f.writeint(familymap(familydata->currentfamily));
    }

    // Values the older layout has no line for; a block only when some item differs from a new
    // item's value.
    void writeadditionalinformation()
    {
        bool started = false;
        const auto block = [&](std::string_view key, std::int32_t n, const auto& differs, const auto& write) {
            bool any = false;
            for (std::int32_t k = 1; k <= n && !any; ++k) any = differs(k);
            if (!any) return;
            if (!started) f.writestring(std::string(projectsection::additionalinformation));
            started = true;
            f.writestring(std::string(key));
            f.writeint(n);
            for (std::int32_t k = 1; k <= n; ++k) write(k);
        };
        const auto at = [](const Filemap& map, std::int32_t k) { return map.order[static_cast<std::size_t>(k - 1)]; };
        const Tenvironmentalflow freshflow;
        block(additionalblock::environmentalflowprices, environmentalmap.count(),
              [&](std::int32_t k) { return environmentalflows->item(at(environmentalmap, k)).price != freshflow.price; },
              [&](std::int32_t k) { number(environmentalflows->item(at(environmentalmap, k)).price); });
        const Tindustry freshindustry;
        block(additionalblock::industryprices, industrymap.count(),
              [&](std::int32_t k) { return industries->item(at(industrymap, k)).price != freshindustry.price; },
              [&](std::int32_t k) { number(industries->item(at(industrymap, k)).price); });
        const Talternative freshalternative;
        block(additionalblock::alternativecodes, alternativemap.count(),
              [&](std::int32_t k) { return alternatives->item(at(alternativemap, k)).code != freshalternative.code; },
              [&](std::int32_t k) { text(alternatives->item(at(alternativemap, k)).code); });
        block(additionalblock::activealternatives, alternativemap.count(),
              [&](std::int32_t k) {
                  return (alternatives->item(at(alternativemap, k)).active != 0) != (freshalternative.active != 0);
              },
              [&](std::int32_t k) { flag(alternatives->item(at(alternativemap, k)).active != 0); });
        block(additionalblock::industrypermission, 1, [&](std::int32_t) { return !protection.editindustries; },
              [&](std::int32_t) { flag(protection.editindustries); });
    }
};

}  // namespace

std::string savefailuremessage(const std::string& filename, const std::string& reason)
{
    const std::string refused =
        "Can not save file \"" + filename + "\"" + (reason.empty() ? "" : " (" + reason + ")") + ".";
    const std::filesystem::path file(filename);
    std::error_code ec;
    // The old file is never written in place: its "$$$" copy is gone again after a failure
    // (and none is made for a file or folder that refuses the save), so the user is sent to
    // look for one only where one is left.
    if (std::filesystem::exists(file.parent_path() / ("$$$" + file.filename().string()), ec))
        return refused + " Please check if your old project file is still available, with \"$$$\" in front of it.";
    if (std::filesystem::exists(file, ec)) return refused + " The old file is unchanged.";
    return refused;
}

std::string savecancelledmessage(const std::string& filename)
{
    std::error_code ec;
    if (std::filesystem::exists(filename, ec)) return "Saving was cancelled: \"" + filename + "\" is as it was.";
    return "Saving was cancelled: \"" + filename + "\" was not written.";
}

namespace {

namespace fs = std::filesystem;

// A file in the place of the meta-information file that is not one.
struct SideFileRefused : std::exception {
    explicit SideFileRefused(std::string file) : name(std::move(file)) {}
    const char* what() const noexcept override { return "not a meta-information file"; }
    std::string name;
};

// A project file's meta-information file, written beside it by the same save: its own safety
// copies as the program settings ask ("Backup of " + name from the old file; "$$$" + name while
// writing, removed afterwards), and its new bytes ready in a temporary file until the project
// file is in place.
class SideFile {
public:
    // Decides what goes beside the project file. `records`: what the project file cannot hold
    // (empty: nothing). `numbers`: the saved items carry data-set numbers. Looks at the file in
    // the way first: one that is not ours stops a save that has records to write, before
    // anything is written.
    SideFile(const std::string& projectfile, std::string records, bool numbers)
        : m_name(metainformationfilename(fs::absolute(projectfile).lexically_normal().string())),
          m_text(std::move(records))
    {
        std::error_code ec;
        const bool exists = fs::exists(fs::symlink_status(m_name, ec));
        m_ours = exists && isours(m_name);
        // Only a meta-information file is replaced: a file of that name that is something else
        // (another program's, a project the user named so) is the user's; a save without
        // records to keep leaves it alone.
        if (exists && !m_ours) {
            if (!m_text.empty()) throw SideFileRefused(m_name);
            return;
        }
        // Nothing to keep still writes the pair where a file of ours stands, or an open would
        // find the old one and offer to bring back what the user took away; and where the items
        // carry data-set numbers, whose project file says by them that it had a pair, so that
        // a missing one is told at Open and not taken for one never written.
        if (m_text.empty() && (m_ours || numbers)) m_text = emptymetainformationtext();
    }
    // The safety copies and the file the new bytes go to, after the project file's copies were
    // made, so that a copy of the pair is never dated before its project file; a folder that
    // refuses the file refuses it before the project file is written.
    void prepare(int options)
    {
        const fs::path path(m_name);
        const std::string name = path.filename().string();
        if (options & textfile_backup) {
            // "Backup of" the project file is the old project file, or nothing where there was
            // none: its pair is the old pair, or nothing, never one of an older save.
            const std::string backup = (path.parent_path() / ("Backup of " + name)).string();
            if (m_ours)
                keep_file_as(m_name, backup);
            else if (isours(backup))
                fs::remove(backup);
        }
        if (m_text.empty()) return;
        if ((options & textfile_safety_copy) && m_ours) {
            m_safetycopy = (path.parent_path() / ("$$$" + name)).string();
            keep_file_as(m_name, m_safetycopy);
        }
        m_writer = std::make_unique<AtomicFileWriter>(m_name);
    }
    // The new bytes, with the stamp of the project file written (its temporary file, complete).
    void complete(const std::string& projectfile)
    {
        m_writer->write(stampedmetainformation(m_text, projectfilestamp(projectfile)));
    }
    ~SideFile()
    {
        m_writer.reset();
        if (!m_safetycopy.empty()) std::remove(m_safetycopy.c_str());
    }
    SideFile(const SideFile&) = delete;
    SideFile& operator=(const SideFile&) = delete;

    const std::string& name() const { return m_name; }
    AtomicFileWriter* writer() const { return m_writer.get(); }

private:
    // A regular file that begins as a meta-information file.
    static bool isours(const std::string& file)
    {
        std::error_code ec;
        std::string head;
        if (fs::is_regular_file(file, ec)) {
            if (std::FILE* in = std::fopen(file.c_str(), "rb")) {
                head.resize(metainformationsignature.size());
                head.resize(std::fread(head.data(), 1, head.size(), in));
                std::fclose(in);
            }
        }
        return ismetainformationfile(head);
    }

    std::string m_name;
    std::string m_text;   // what goes into the file; empty: no file is written
    bool m_ours = false;
    std::string m_safetycopy;
    std::unique_ptr<AtomicFileWriter> m_writer;
};

// The file a writer of `filename` replaces: through a link, the file it names.
std::string writtenpath(const std::string& filename)
{
    const std::string path = fs::absolute(filename).lexically_normal().string();
    std::error_code ec;
    if (fs::is_symlink(path, ec)) {
        const fs::path real = fs::canonical(path, ec);
        if (!ec) return real.string();
    }
    return path;
}

// Why a file could not be written or read, in the system's words where it gave a code.
std::string failurereason(const std::exception& error)
{
    if (const auto* written = dynamic_cast<const EFileWriteError*>(&error); written && written->error != 0)
        return std::strerror(written->error);
    if (const auto* read = dynamic_cast<const EFileReadError*>(&error)) return std::strerror(read->error);
    return error.what();
}

// The old project file that a failed rollback left under the hidden second name `kept` goes
// to a name of its own beside `target`, which no save removes: "study (old).lca", else
// "study (old 2).lca" and on, a name taken by no file and whose meta-information file's name is
// free as well. That name gets the old meta-information file `side`, still in place, so that
// the old project opens whole. Returns the name the old project file now has (`kept` where the
// folder takes no new name).
std::string keepoldproject(const std::string& target, const std::string& kept, const std::string& side)
{
    const fs::path path(target);
    for (int n = 1; n <= 99; ++n) {
        const std::string old = n == 1 ? " (old)" : " (old " + std::to_string(n) + ")";
        const std::string name = (path.parent_path() / (path.stem().string() + old + path.extension().string()))
                                     .string();
        const std::string pair = metainformationfilename(name);
        std::error_code ec;
        if (fs::exists(fs::symlink_status(name, ec)) || fs::exists(fs::symlink_status(pair, ec))) continue;
        if (!rename_without_replacing(kept, name)) {
            if (errno == EEXIST) continue;
            return kept;
        }
        if (fs::is_regular_file(fs::symlink_status(side, ec))) fileio::link(side, pair);
        return name;
    }
    return kept;
}

// The message of a pair that is neither old nor new: the meta-information file could not take
// its place, and the project file could not get its old one back, which is kept under a name
// of its own (keepoldproject).
std::string halfsavedmessage(const std::string& filename, const std::string& sidename, const ECommitIncomplete& failure)
{
    std::string message = "Can not save file \"" + filename + "\" whole: its meta-information file \"" + sidename +
                          "\" could not be written (" + failurereason(failure) +
                          "), and the old project file could not be put back. \"" + filename +
                          "\" now holds the project as this save wrote it, and \"" + sidename +
                          "\" is as it was, so that an open asks before it reads it.";
    for (const ECommitIncomplete::Left& left : failure.left)
        if (!left.kept.empty()) {
            const std::string kept = keepoldproject(left.target, left.kept, sidename);
            message += " The old project file is kept as \"" + kept + "\"";
            std::error_code ec;
            const std::string pair = metainformationfilename(kept);
            if (kept != left.kept && fs::is_regular_file(fs::symlink_status(pair, ec)))
                message += ", with its meta-information in \"" + pair + "\"";
            message += ".";
        }
    return message + " Save the project again.";
}

// Why a save wrote nothing: a failure, told in a warning, or the user's cancel, told in an
// information box.
struct SaveRefusal {
    SaveRefusal(std::string text, bool cancel = false) : message(std::move(text)), cancelled(cancel) {}
    std::string message;
    bool cancelled = false;
};

void showrefusal(const SaveRefusal& refusal)
{
    if (refusal.cancelled)
        showinformation(refusal.message);
    else
        showwarning(refusal.message);
}

// The protected write without its message: the message of a cancel or a failure, nothing when
// the file was written. The project file's meta-information file (SideFile: `sidetext` the
// records, `numbers` whether the items carry data-set numbers), where one is due, is written by
// the same save, with the stamp of the project file it goes with: both are complete before
// either takes its place, and when the second cannot take its place, the first gets its old
// file back.
std::optional<SaveRefusal> writeprotected(const std::string& filename, int options,
                                          const std::function<void(Ttextfile&)>& body,
                                          std::string sidetext = {}, bool numbers = false)
{
    bool sidepart = true;
    bool projectfailed = false;
    std::string sidename;
    try {
        SideFile side(filename, std::move(sidetext), numbers);
        sidename = side.name();
        // From before the first file of this save to after its last rename: a second instance
        // saving the same project leaves these files alone, and this one leaves its files alone.
        SaveLock saving({writtenpath(filename), sidename});
        sidepart = false;
        Ttextfile file = Ttextfile::createwriterwithbackup(filename, options);
        sidepart = true;
        side.prepare(options);
        sidepart = false;
        body(file);
        if (!side.writer()) {
            file.close();
            saving.remove_leftovers();
            return std::nullopt;
        }
        const std::string written = file.finishwriting();
        sidepart = true;
        side.complete(written);
        try {
            commit_after(writtenpath(filename),
                         [&] {
                             try {
                                 file.close();
                             } catch (...) {
                                 projectfailed = true;
                                 throw;
                             }
                         },
                         {side.writer()});
        } catch (const ECommitIncomplete& failure) {
            // The old project file gets its own name while this save still holds the folder.
            return halfsavedmessage(filename, sidename, failure);
        }
        saving.remove_leftovers();
        return std::nullopt;
    } catch (const SaveCancelled&) {
        // What was written so far went with the writer; the old file was never touched.
        return SaveRefusal{savecancelledmessage(filename), true};
    } catch (const SideFileRefused& refused) {
        return savefailuremessage(filename) + " Its meta-information goes into \"" + refused.name +
               "\", which is not a meta-information file of KAVLA and is left as it is: move or rename it, "
               "and save again.";
    } catch (const std::exception& error) {
        // The old files are still in place: the new ones never replaced them.
        if (!sidepart || projectfailed) return savefailuremessage(filename, failurereason(error));
        return savefailuremessage(filename) + " Its meta-information file \"" +
               (sidename.empty() ? metainformationfilename(filename) : sidename) + "\" could not be written (" +
               failurereason(error) + ").";
    }
}

}  // namespace

bool writeprojectlines(const std::string& filename, int options, const std::function<void(Ttextfile&)>& body)
{
    const std::optional<SaveRefusal> refused = writeprotected(filename, options, body);
    if (refused) showrefusal(*refused);
    return !refused;
}

std::vector<bool> includedeconomicflows(const Tsaveselection& s)
{
    std::vector<bool> needed(static_cast<std::size_t>(economicflows->count), false);
    alternativedata->fmatrix.forEachEntry(markrows(needed, s.alternatives));
    processdata->tmatrix.forEachEntry(markrows(needed, s.processes));
    industrydata->hmatrix.forEachEntry(markrows(needed, s.industries));
    return needed;
}

std::vector<bool> includedenvironmentalflows(const Tsaveselection& s)
{
    std::vector<bool> needed(static_cast<std::size_t>(environmentalflows->count), false);
    processdata->imatrix.forEachEntry(markrows(needed, s.processes));
    industrydata->imatrix.forEachEntry(markrows(needed, s.industries));
    totaldata->totmatrix.forEachEntry(markrows(needed, s.totals));
    // Categories are the rows of the characterisation factors: the flow is the column.
    categorydata->cmatrix.forEachEntry([&](std::uint32_t c, std::uint32_t i, long double x) {
        if (x != 0 && ticked(s.categories, c) && i <= needed.size()) needed[i - 1] = true;
    });
    return needed;
}

bool includeeconomicflow(const Tsaveselection& selection, std::int32_t i)
{
    const auto needed = includedeconomicflows(selection);
    return i >= 1 && static_cast<std::size_t>(i) <= needed.size() && needed[static_cast<std::size_t>(i - 1)];
}

bool includeenvironmentalflow(const Tsaveselection& selection, std::int32_t i)
{
    const auto needed = includedenvironmentalflows(selection);
    return i >= 1 && static_cast<std::size_t>(i) <= needed.size() && needed[static_cast<std::size_t>(i - 1)];
}

bool writeproject(const std::string& filename, bool backupcopy, const Tsaveselection* selection,
                  const std::string& version)
{
    const BusyScope busy;   // also through the failure message
    const std::optional<Tprojectversion> chosen =
        version.empty() ? std::optional(currentprojectversion) : parseprojectversion(version);
    if (!chosen) {
        showwarning("Unknown project file version \"" + version + "\": \"" + filename + "\" was not written.");
        return false;
    }
    std::optional<ProgressTask> progress(std::in_place, "Status: opening file");
    (*progress)->noticeflags = programsettings->noticeflags;
    (*progress)->noticedelay = noticedelayforlevel(programsettings->longtasknotice);
    (*progress)->startsteps(13);
    // A big file takes a while: the user may stop it, and the old file stays as it was.
    (*progress)->showcancel();
    int options = 0;
    if (programsettings->makebackup) options |= textfile_backup;
    if (programsettings->savetotemp) options |= textfile_safety_copy;
    // What the project file cannot hold goes beside it, for the same items, numbered alike.
    std::string sidetext;
    bool numbers = false;
    {
        const Tprojectlayout layout(*chosen);
        const Savedmaps saved(selection, layout);
        const MetaFileItems items{saved.economic.order, saved.environmental.order, saved.processes.order,
                                  saved.categories.order};
        sidetext = metainformationtext(items, layout.datasetnumbers);
        numbers = countdatasetnumbers(items) != 0;
    }
    const std::optional<SaveRefusal> refused = writeprotected(
        filename, options,
        [&](Ttextfile& file) {
            ProjectFileWriter(file, *chosen, selection, **progress).write();
            (*progress)->step();
            (*progress)->setmessage("Status: closing file");
        },
        std::move(sidetext), numbers);
    if (refused) {
        // The progress window goes first: the message is the one thing left on the screen.
        progress.reset();
        showrefusal(*refused);
        return false;
    }
    // A selection is a file of its own, not the project's new home: the project keeps its name
    // and file, so that the next Save writes the whole project to its own file again.
    if (!backupcopy && !selection) {
        Tproject& project = projectdata->project;
        // The name is what the title shows: the file's name without its folder, as after a read.
        project.name = std::filesystem::path(filename).filename().string();
        project.filename = filename;
        project.savedon = savedontext(filename);
        project.version = std::string(projectversiontext(*chosen));
        status->backupfilename = backupfilenamefor(filename);
    }
    if (!backupcopy) prog.addrecentdocument(filename);
    // Only the whole project in the current version is saved as it stands in memory.
    if (!backupcopy && !selection && *chosen == currentprojectversion) status->modified = false;
    progress->finish();
    return true;
}

namespace {

std::optional<Tprojectversion> versionof(const std::string& version)
{
    return version.empty() ? std::optional(currentprojectversion) : parseprojectversion(version);
}

// The entries of `m` whose row and column are both saved.
std::uint64_t savedentries(const Tnummatrix& m, const Filemap& rows, const Filemap& columns)
{
    std::uint64_t n = 0;
    m.forEachEntry([&](std::uint32_t i, std::uint32_t j, long double x) {
        if (x != 0 && rows(i) != 0 && columns(j) != 0) ++n;
    });
    return n;
}

// The saved items of a list for which `has` holds.
template <class List, class Has>
std::int32_t countsaved(const List& list, const Filemap& map, Has has)
{
    std::int32_t n = 0;
    for (const std::int32_t i : map.order) n += has(list.item(i)) ? 1 : 0;
    return n;
}

std::string counted(std::int64_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::uint64_t estimateprojectfilesize(const Tsaveselection* selection, const std::string& version)
{
    const std::optional<Tprojectversion> v = versionof(version);
    if (!v) return 0;
    const Tprojectlayout layout(*v);
    const Savedmaps saved(selection, layout);
    const auto n = [](const Filemap& map) { return static_cast<std::uint64_t>(map.count()); };
    // Lines as the writer makes them: a pair without allocation details is "0", "0", "1", each
    // with its line end; an entry is two indices, a value of up to 24 characters and its kind.
    constexpr std::uint64_t pairbytes = 9;
    constexpr std::uint64_t entrybytes = 30;
    constexpr std::uint64_t itembytes = 16;   // the number lines of an item besides its texts
    std::uint64_t bytes = 1024;
    bytes += (layout.processallocation ? n(saved.economic) * n(saved.processes) : n(saved.economic)) * pairbytes;
    std::uint64_t entries = savedentries(processdata->tmatrix, saved.economic, saved.processes) +
                            savedentries(processdata->imatrix, saved.environmental, saved.processes) +
                            savedentries(categorydata->cmatrix, saved.categories, saved.environmental) +
                            savedentries(totaldata->totmatrix, saved.environmental, saved.totals) +
                            savedentries(alternativedata->fmatrix, saved.economic, saved.alternatives);
    if (layout.industries)
        entries += savedentries(industrydata->hmatrix, saved.economic, saved.industries) +
                   savedentries(processdata->hmatrix, saved.industries, saved.processes) +
                   savedentries(industrydata->tmatrix, saved.industries, saved.industries) +
                   savedentries(industrydata->imatrix, saved.environmental, saved.industries);
    bytes += entries * entrybytes;
    const auto texts = [](const auto& list, const Filemap& map) {
        std::uint64_t b = 0;
        for (const std::int32_t i : map.order) {
            const auto& item = list.item(i);
            b += item.name.size() + item.code.size() + itembytes;
            if constexpr (requires { item.description; })
                b += item.description.size() + item.author.size() + item.date.size();
        }
        return b;
    };
    bytes += texts(*economicflows, saved.economic) + texts(*environmentalflows, saved.environmental) +
             texts(*processes, saved.processes) + texts(*categories, saved.categories) +
             texts(*alternatives, saved.alternatives) + texts(*industries, saved.industries);
    // The family blocks of every category, the attribute values of every flow.
    bytes += n(saved.categories) * (layout.families ? n(saved.families) : 1) * 40;
    if (layout.attributes)
        bytes += (n(saved.economic) + n(saved.environmental)) * static_cast<std::uint64_t>(attributes->count) * 12;
    return bytes;
}

std::vector<std::string> versionlosses(const Tsaveselection* selection, const std::string& version)
{
    const std::optional<Tprojectversion> v = versionof(version);
    if (!v) return {};
    const Tprojectlayout layout(*v);
    const Tprojectlayout current(currentprojectversion);
    const Savedmaps saved(selection, current);
    const Tprojectdata& p = *projectdata;
    // The options a file without their lines reads as: those of a new project.
    const struct {
        std::int32_t rescaling = 1, inversionmethod = 1, pseudoinversionmethod = 1, inversionprecision = 0;
        bool completeness = false;
        std::int32_t skipempty = 0;
        bool blockA11 = true, blockA12 = false, blockA21 = false, blockA22 = false;
    } fresh;
    std::vector<std::string> lost;
    const auto say = [&lost](bool when, std::string what) {
        if (when) lost.push_back(std::move(what));
    };
    const auto locked = [](const auto& item) { return item.locked != 0; };

    if (!layout.rescaling) say(p.rescaling != fresh.rescaling, "the rescaling of the calculation");
    if (!layout.costs) {
        const std::int32_t costs =
            countsaved(*alternatives, saved.alternatives, [](const Talternative& a) { return a.cost != 0; });
        say(costs > 0, "the costs of " + counted(costs, "alternative", "alternatives"));
        say(!p.costunit.empty(), "the cost unit \"" + p.costunit + "\"");
    }
    if (!layout.protection) {
        say(!protection.password.empty() || !protection.editalternatives || !protection.editprocesses ||
                !protection.editcategories || !protection.editfamilies || !protection.edittotals,
            "the project password and the edit permissions");
        // The line is written in every version, but read only where the header holds the
        // permissions: before that the file opens with a new project's author.
        say(p.defaultauthor != "anonymous", "the default author \"" + p.defaultauthor + "\"");
    }
    if (!layout.regions || !layout.itemregions || !layout.economicflowregion) {
        const auto elsewhere = [](const auto& item) { return item.region != 1; };
        std::int32_t items = 0;
        if (!layout.regions) items += countsaved(*processes, saved.processes, elsewhere);
        if (!layout.itemregions)
            items += countsaved(*environmentalflows, saved.environmental, elsewhere) +
                     countsaved(*categories, saved.categories, elsewhere) +
                     countsaved(*totals, saved.totals, elsewhere);
        if (!layout.economicflowregion) items += countsaved(*economicflows, saved.economic, elsewhere);
        say(items > 0, "the region of " + counted(items, "item", "items"));
        say(!layout.regions && regions->count > 1, "the list of regions");
    }
    if (!layout.familyunit) {
        const std::int32_t n = countsaved(*families, saved.families,
                                          [](const Tfamily& f) { return f.unit != 1 || f.noyear != 0; });
        say(n > 0, "the unit and \"no year\" of " + counted(n, "family", "families"));
    }
    if (!layout.economicflowprice) {
        const std::int32_t n =
            countsaved(*economicflows, saved.economic, [](const Teconomicflow& e) { return e.price != 0; });
        say(n > 0, "the prices of " + counted(n, "economic flow", "economic flows"));
    }
    // EcoSpold data-set numbers a version cannot hold go into the meta-information file.
    if (!layout.inversionoptions)
        say(p.inversionmethod != fresh.inversionmethod || p.pseudoinversionmethod != fresh.pseudoinversionmethod ||
                p.inversionprecision != fresh.inversionprecision,
            "the inversion method, pseudo-inversion method and inversion precision");
    if (!layout.infrastructure) {
        const std::int32_t n =
            countsaved(*economicflows, saved.economic, [](const Teconomicflow& e) { return e.infra != 0; });
        say(n > 0, "the infrastructure flag of " + counted(n, "economic flow", "economic flows"));
    }
    if (!layout.secondpartitioning) {
        // A process calculated by the second partitioning is written as one of the first with the
        // factors in force (ProjectFileWriter::secondasfirst): what goes is which one it is, and the
        // factors of the partitioning a process keeps for later.
        const auto bysecond = [](std::int32_t q) {
            return processes->item(q).allocationmethod == allocationpartitioning2 &&
                   processdata->countfunctionalflows(q) > 1;
        };
        std::vector<bool> unused(static_cast<std::size_t>(processes->count) + 1, false);
        const auto mark = [&](bool second) {
            return [&, second](std::uint32_t, std::uint32_t q, std::uint32_t, long double x) {
                const auto k = static_cast<std::int32_t>(q);
                if (x != 0 && saved.processes(q) != 0 && processdata->countfunctionalflows(k) > 1 && bysecond(k) != second)
                    unused[q] = true;
            };
        };
        allocationdata->tmatrixall1.forEachEntry(mark(false));
        allocationdata->imatrixall1.forEachEntry(mark(false));
        allocationdata->tmatrixall2.forEachEntry(mark(true));
        allocationdata->imatrixall2.forEachEntry(mark(true));
        std::int32_t second = 0;
        for (const std::int32_t q : saved.processes.order) second += bysecond(q) ? 1 : 0;
        say(second > 0, "that " + counted(second, "process uses", "processes use") +
                            " the second partitioning: the file holds the factors in force as the first partitioning, "
                            "so that the results stay");
        const auto keep = std::count(unused.begin(), unused.end(), true);
        say(keep > 0, "the factors of the partitioning that " + counted(keep, "process keeps", "processes keep") +
                          " without using it");
        std::int32_t described = 0;
        for (const std::int32_t q : saved.processes.order) {
            const auto k = static_cast<std::uint32_t>(q);
            const bool any = (k <= allocationdata->descr1.length && !allocationdata->descr1.getelement(k).empty()) ||
                             (k <= allocationdata->descr2.length && !allocationdata->descr2.getelement(k).empty());
            described += any && processdata->countfunctionalflows(q) > 1 ? 1 : 0;
        }
        say(described > 0, "the partitioning descriptions of " + counted(described, "process", "processes"));
    }
    if (!layout.completeness)
        say(p.completeness != fresh.completeness || p.skipempty != fresh.skipempty,
            "the completeness of the calculation and the skipping of empty rows and columns");
    if (!layout.industries) {
        const std::int32_t n = selection ? static_cast<std::int32_t>(std::count(selection->industries.begin(),
                                                                                 selection->industries.end(), true))
                                         : industries->count;
        say(n > 0, counted(n, "industry", "industries") + " with their tables and the industry amounts of alternatives");
    }
    if (!layout.joinedlines) {
        const std::int32_t n = countsaved(*alternatives, saved.alternatives, locked) +
                               countsaved(*processes, saved.processes, locked) +
                               countsaved(*categories, saved.categories, locked) +
                               countsaved(*totals, saved.totals, locked) + countsaved(*families, saved.families, locked);
        say(n > 0, "the locks of " + counted(n, "item", "items"));
        const std::int32_t bases = countsaved(*processes, saved.processes, [](const Tprocess& q) {
            const auto chosen = [](std::uint8_t b) { return b != 0 && b != flexiblebasis; };
            return (q.allocationmethod == allocationpartitioning1 && chosen(q.basis1)) ||
                   (q.allocationmethod == allocationpartitioning2 && chosen(q.basis2));
        });
        say(bases > 0, "the partitioning bases of " + counted(bases, "process", "processes") +
                           " (read back as \"flexible\": the factors the bases give now)");
    }
    if (!layout.blockflags)
        say(p.blockA11 != fresh.blockA11 || p.blockA12 != fresh.blockA12 || p.blockA21 != fresh.blockA21 ||
                p.blockA22 != fresh.blockA22,
            "the analysis method (the blocks of the hybrid analysis)");
    if (!layout.attributes) say(attributes->count > 0, "the attributes and the attribute values of the flows");
    if (!layout.financialflags) {
        // An older file gives all three flags when it has a cost unit, none without.
        const bool implied = layout.costs && !p.costunit.empty();
        say(p.financialeconomicflows != implied || p.financialenvironmentalflows != implied ||
                p.financialalternatives != implied,
            "the choice of financial information to include");
    }
    if (!layout.additionalinformation) {
        const std::int32_t prices = countsaved(*environmentalflows, saved.environmental,
                                               [](const Tenvironmentalflow& g) { return g.price != 0; });
        say(prices > 0, "the prices of " + counted(prices, "environmental flow", "environmental flows"));
        if (layout.industries) {
            const Tindustry freshindustry;
            const std::int32_t n = countsaved(*industries, saved.industries,
                                              [&](const Tindustry& i) { return i.price != freshindustry.price; });
            say(n > 0, "the prices of " + counted(n, "industry", "industries"));
        }
        const std::int32_t codes =
            countsaved(*alternatives, saved.alternatives, [](const Talternative& a) { return !a.code.empty(); });
        say(codes > 0, "the codes of " + counted(codes, "alternative", "alternatives"));
        const std::int32_t inactive =
            countsaved(*alternatives, saved.alternatives, [](const Talternative& a) { return a.active == 0; });
        say(inactive > 0,
            "that " + counted(inactive, "alternative is", "alternatives are") + " left out of the calculation");
        say(!protection.editindustries, "the lock on industries");
    }
    return lost;
}
