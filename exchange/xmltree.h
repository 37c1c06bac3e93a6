// exchange/xmltree.h: XML documents read into trees of elements, for the readers of published
// data sets (EcoSpold, ILCD), whose files come from many generators: any line ends, indentation,
// self-closed or explicitly closed empty elements, namespace prefixes, comments, CDATA. One
// forward pass over the text, so reading costs time linear in its size. A document is pulled
// from its bytes piece by piece, and a reader may take it one element at a time (each data set
// of a file), so that what is held while reading is one such element, not the document.
//
// Safe by construction: a document type declaration is skipped unread, so no entity is ever
// declared; only the five predefined entities and character references are replaced (through
// Txml::unescape), and nothing outside the text is ever fetched.
#pragma once

#include "numerics/errors.h"

#include <cstddef>
#include <functional>
#include <memory>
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

// Bytes of a document read in pieces: each call puts up to `size` bytes at `into` and returns
// how many; 0 only at the end. Its failures pass through the reader to its caller.
using XmlByteSource = std::function<std::size_t(char* into, std::size_t size)>;

// A document taken from its start to its end in one forward pass, holding only the element
// being built and the part of the text not yet taken. Every method raises EXmlMalformed for a
// text that is no complete document (cut off, tags that do not match, no root element), as soon
// as the pass comes to the fault; the document is checked whole before the pass ends.
class XmlPullReader {
public:
    // A document held in memory (UTF-8), read in place.
    explicit XmlPullReader(std::string_view text);
    // A document pulled from its source (UTF-8).
    explicit XmlPullReader(XmlByteSource source);
    ~XmlPullReader();
    XmlPullReader(const XmlPullReader&) = delete;
    XmlPullReader& operator=(const XmlPullReader&) = delete;

    // The root element as its start tag gives it: name and attributes, no text or children.
    const XmlElement& root();
    // The next element of that (local) name in document order, the root included, whole with
    // everything inside it; an element inside one already given is not looked at. False at the
    // end of the document.
    bool next(std::string_view name, XmlElement& element);
    // The whole document: the root with everything inside; before any other call only.
    XmlElement document();

private:
    struct State;
    std::unique_ptr<State> m;
};

// The root element of the document. Raises EXmlMalformed for a text that is not a complete
// document (cut off, tags that do not match, no root element).
XmlElement parsexmldocument(std::string_view text);
