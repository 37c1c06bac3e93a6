// fuzz/textfile_fuzz.cpp: the line-per-value text reader on arbitrary files, line by line and
// from memory, each over the input's bytes as a file would give them. The reads a caller may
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
// later refusals of a pass take the paths the first ones took. So a pass ends at its second
// refused read: reading on after a refusal is still driven, and an input refused line after
// line costs two raises a pass, not one a line.
constexpr int refusals_per_pass = 2;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const unsigned plan = size > 0 ? data[0] : 0;
    // At most a read per line and a few more past the end, but no more than 32; later lines
    // take the same path as the first ones (skipto below walks the whole file).
    const std::size_t reads = std::min<std::size_t>(size + 4, 32);
    for (const bool inmemory : {false, true}) {
        try {
            // The bytes as the reader takes them from a file, without a file per input.
            Ttextfile file = Ttextfile::createreaderfrom("fuzz.lca", std::string(bytes), inmemory);
            int refused = 0;
            for (std::size_t k = 0; k < reads && refused < refusals_per_pass; ++k) {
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
                        std::string s;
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
    }
    return 0;
}
