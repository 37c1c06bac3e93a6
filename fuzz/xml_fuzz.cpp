// fuzz/xml_fuzz.cpp: the XML string layer on arbitrary text. The first line is an element or
// attribute name, the rest a buffer that the take operations walk as the importers do: every
// take either finds something and shortens the buffer or leaves it as it was; no crash, no
// endless loop. Escaping is undone by unescaping.
#include "fuzz/fuzzsupport.h"
#include "numerics/errors.h"
#include "toolkit/xml.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using fuzzsupport::require;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const auto newline = input.find('\n');
    const std::string name = input.substr(0, newline);
    const std::string rest = newline == std::string::npos ? std::string() : input.substr(newline + 1);
    try {
        for (int operation = 0; operation < 3; ++operation) {
            XmlBuffer buffer(rest);
            std::string text = rest;
            for (;;) {
                const std::size_t before = buffer.size();
                std::string taken, takenfromtext;
                switch (operation) {
                case 0:
                    Txml::takeelement(buffer, name, taken);
                    Txml::takeelement(text, name, takenfromtext);
                    break;
                case 1:
                    Txml::takeelementwithattributes(buffer, name, taken);
                    Txml::takeelementwithattributes(text, name, takenfromtext);
                    break;
                default:
                    Txml::takeemptyelement(buffer, name, taken);
                    Txml::takeemptyelement(text, name, takenfromtext);
                    break;
                }
                // The gap buffer and the plain string take the same elements.
                require(taken == takenfromtext && buffer.str() == text);
                if (buffer.size() == before) break;
                require(buffer.size() < before);
                std::string attributes = taken, value;
                Txml::takeattribute(attributes, name, value);
            }
        }
    } catch (const EInvalidArgument&) {
        require(!Txml::validname(name));   // only an invalid name is refused
    }
    std::string escaped = rest;
    Txml::escape(escaped);
    if (rest.find('&') == std::string::npos) {
        Txml::unescape(escaped);
        require(escaped == rest);
    }
    return 0;
}
