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

// `zip` with every deflated member declaring `unpacked` bytes, in its directory entry and its
// own header alike: the data stay as they are.
inline std::string declaring(std::string zip, std::uint32_t unpacked)
{
    const auto u16 = [&zip](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(zip[at])) |
               static_cast<std::uint32_t>(static_cast<unsigned char>(zip[at + 1])) << 8;
    };
    const auto set32 = [&zip](std::size_t at, std::uint32_t v) {
        for (int k = 0; k < 4; ++k) zip[at + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
    };
    for (std::size_t at = zip.find("PK\x01\x02"); at != std::string::npos; at = zip.find("PK\x01\x02", at + 4)) {
        if (u16(at + 10) != 8) continue;
        set32(at + 24, unpacked);
        const std::size_t local = u16(at + 42) | u16(at + 44) << 16;
        set32(local + 22, unpacked);
    }
    return zip;
}

// The members every .ods has: an uncompressed "mimetype" first, then its content.
inline std::vector<ZipMember> odsmembers(const std::string& content, std::uint32_t declared = 0xFFFFFFFE)
{
    return {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
            {"content.xml", content, declared, static_cast<std::uint16_t>(declared == 0xFFFFFFFE ? 0 : 8)}};
}

}  // namespace testfiles
