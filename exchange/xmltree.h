// exchange/xmltree.h: a whole XML document read into a tree of elements, for the readers of
// published data sets (EcoSpold, ILCD), whose files come from many generators: any line ends,
// indentation, self-closed or explicitly closed empty elements, namespace prefixes, comments,
// CDATA. One forward pass over the text, so reading costs time linear in its size.
//
// Safe by construction: a document type declaration is skipped unread, so no entity is ever
// declared; only the five predefined entities and character references are replaced (through
// Txml::unescape), and nothing outside the text is ever fetched.
#pragma once

#include "numerics/errors.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct XmlElement {
    std::string name;   // the local name: a namespace prefix ("es:") is dropped
    // As written, in order; values with their entities replaced and, as XML reads attribute
    // values, every literal line break or tab as a blank.
    std::vector<std::pair<std::string, std::string>> attributes;
    // The character data directly inside the element, pieces joined, line ends as LF.
    std::string text;
    std::vector<XmlElement> children;

    // The value of the first attribute of that name; empty when there is none.
    std::string value(std::string_view attribute) const;
    bool has(std::string_view attribute) const;
    // The first child of that name, nullptr when there is none.
    const XmlElement* child(std::string_view childname) const;
    // Every child of that name, in document order.
    std::vector<const XmlElement*> childrennamed(std::string_view childname) const;
};

// A text that is no well-formed document: the message says what and names the line.
struct EXmlMalformed : KavlaError {
    using KavlaError::KavlaError;
};

// Elements may nest this deep; deeper documents are refused (no data set needs more, and the
// tree is freed recursively).
inline constexpr std::size_t xmlmaxdepth = 256;

// The root element of the document. Raises EXmlMalformed for a text that is not a complete
// document (cut off, tags that do not match, no root element).
XmlElement parsexmldocument(std::string_view text);
