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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const unsigned plan = size > 0 ? data[0] : 0;
    for (const bool inmemory : {false, true}) {
        try {
            // The bytes as the reader takes them from a file, without a file per input.
            Ttextfile file = Ttextfile::createreaderfrom("fuzz.lca", bytes, inmemory);
            // At most a read per line and a few more past the end, but no more than 32: most
            // reads of the wrong kind raise, and raising is what an input cost when every line
            // was read; later lines take the same path as the first ones (skipto below walks
            // the whole file).
            const std::size_t reads = std::min<std::size_t>(size + 4, 32);
            for (std::size_t k = 0; k < reads; ++k) {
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
                } catch (const EFileError&) {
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
