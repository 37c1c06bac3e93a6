// fuzz/textfile_fuzz.cpp: the line-per-value text reader on arbitrary files, line by line or
// from memory, over the input's bytes as a file would give them. The reads a caller may
// make are driven by the file's own first byte; each read either gives a value or raises one of
// the layer's errors, never more.
#include "numerics/errors.h"
#include "toolkit/textfile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Every allocation of this target lives within one input, and an input holds at most a few
// kilobytes: a quarantine of 16 MB keeps a freed block out of use for thousands of inputs, so a
// use after free is caught as surely as with the default 256 MB. With the default, every block
// handed out is memory not touched for a long while, and touching it costs more than the
// input's own work. ASAN_OPTIONS still overrides this.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

namespace {
// Under the sanitizers a raise costs more than the rest of an input's work (a system call to
// unpoison the stack, the exception and its message allocated, the frames unwound), and the
// later refusals of a reading take the paths the first ones took. So a reading ends at its first
// refused read, or at its second where the input asks to read on after a refusal: an input
// refused line after line costs one or two raises, not one a line.
int refusals_allowed(std::size_t size) { return 1 + static_cast<int>((size >> 1) & 1); }

// One reading per input, line by line or from memory. Both readings of every input found no
// more in the time the build gives a target than one reading each, and cost twice as much.
// The size chooses, not a byte: every bit of the first byte plans the reads, and the test files
// the run starts from all begin alike, so a byte would send every one of them down one reading.
bool reads_in_memory(std::size_t size) { return (size & 1) != 0; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const unsigned plan = size > 0 ? data[0] : 0;
    // At most a read per line and a few more past the end, but no more than 32; later lines
    // take the same path as the first ones (skipto below walks the whole file).
    const std::size_t reads = std::min<std::size_t>(size + 4, 32);
    const bool inmemory = reads_in_memory(size);
    try {
        // The bytes as the reader takes them from a file, without a file per input.
        Ttextfile file = Ttextfile::createreaderfrom("fuzz.lca", std::string(bytes), inmemory);
        const int allowed = refusals_allowed(size);
        int refused = 0;
        std::string s;
        for (std::size_t k = 0; k < reads && refused < allowed; ++k) {
            try {
                switch ((plan >> (k % 4 * 2)) & 3) {
                case 0: {
                    float x = 0;
                    file.readnum(x);
                    break;
                }
                case 1: {
                    std::int32_t n = 0;
                    file.readint(n);
                    break;
                }
                case 2: {
                    file.readstring(s);
                    if (k == 1) file.skipto(s);
                    break;
                }
                default: {
                    bool b = false;
                    file.readboolean(b);
                    break;
                }
                }
            } catch (const EConvertError&) {
                ++refused;
            } catch (const EFileError&) {
                ++refused;
            }
            if (!inmemory && file.eof()) break;
        }
    } catch (const ERangeError&) {
        // past the last line in memory
    } catch (const EFileError&) {
    }
    return 0;
}
