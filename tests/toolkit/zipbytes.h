// tests/toolkit/zipbytes.h: zip archives byte by byte, with headers that may lie. The members
// are stored as given; `declared` and `method` say what the headers claim, whatever the data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testfiles {

struct ZipMember {
    std::string name;
    std::string data;
    std::uint32_t declared = 0xFFFFFFFE;   // unpacked size the headers state; this value: the data's own
    std::uint16_t method = 0;              // 0 stored, 8 deflated
    bool localagrees = true;               // the member's own header states the same sizes
};

inline void putle(std::string& out, std::uint64_t v, int bytes)
{
    for (int k = 0; k < bytes; ++k) out += static_cast<char>((v >> (8 * k)) & 0xFF);
}

inline std::string zipbytes(const std::vector<ZipMember>& members)
{
    std::string out, directory;
    for (const ZipMember& m : members) {
        const std::uint64_t offset = out.size();
        const std::uint32_t unpacked = m.declared == 0xFFFFFFFE ? static_cast<std::uint32_t>(m.data.size()) : m.declared;
        auto header = [&](bool central, std::uint32_t statedunpacked) {
            std::string h(central ? "PK\x01\x02" : "PK\x03\x04", 4);
            if (central) putle(h, 20, 2);   // made by
            putle(h, 20, 2);                // needed
            putle(h, 0, 2);                 // flags
            putle(h, m.method, 2);
            putle(h, 0, 4);                 // time and date
            putle(h, 0, 4);                 // CRC, unchecked here
            putle(h, m.data.size(), 4);
            putle(h, statedunpacked, 4);
            putle(h, m.name.size(), 2);
            putle(h, 0, 2);                 // extra
            if (central) {
                putle(h, 0, 2);             // comment
                putle(h, 0, 2);             // disk
                putle(h, 0, 2);             // internal attributes
                putle(h, 0, 4);             // external attributes
                putle(h, offset, 4);
            }
            return h + m.name;
        };
        out += header(false, m.localagrees ? unpacked : static_cast<std::uint32_t>(m.data.size())) + m.data;
        directory += header(true, unpacked);
    }
    const std::uint64_t start = out.size();
    out += directory;
    out += std::string("PK\x05\x06", 4);
    putle(out, 0, 4);   // disks
    putle(out, members.size(), 2);
    putle(out, members.size(), 2);
    putle(out, directory.size(), 4);
    putle(out, start, 4);
    putle(out, 0, 2);
    return out;
}

// The members every .ods has: an uncompressed "mimetype" first, then its content.
inline std::vector<ZipMember> odsmembers(const std::string& content, std::uint32_t declared = 0xFFFFFFFE)
{
    return {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
            {"content.xml", content, declared, static_cast<std::uint16_t>(declared == 0xFFFFFFFE ? 0 : 8)}};
}

}  // namespace testfiles
