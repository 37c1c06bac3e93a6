// toolkit/xml.h: Txml builds XML as nested strings and takes it apart again by plain text
// search; it is no parser. Writers wrap the caller's text from the inside out; readers find
// the first occurrence of what they are asked for, return its content and remove it, so a
// loop of takes walks through repeated elements and stops at the first empty result.
//
// Entities are unescaped exactly once, at the leaves: an attribute value taken by
// takeattribute, and element content that holds no markup. Content that holds markup, and
// attribute texts, come back as they stand in the document, for the next take to open.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// A document being taken apart. Taken elements leave a hole that travels with the takes
// instead of shifting the rest of the text, and each search resumes where the last one of the
// same tag stopped, so a loop over the repeated elements of a large document, even when
// other elements stay between them, runs in time linear in its size.
class XmlBuffer {
public:
    XmlBuffer() = default;
    explicit XmlBuffer(std::string text);

    // The remaining text in one piece (closes the hole first).
    std::string_view view();
    std::size_t size() const { return m_text.size() - m_start - (m_gap_end - m_gap_begin); }
    bool empty() const { return size() == 0; }
    std::string str() const;
    // The remaining text, leaving the buffer empty.
    std::string release();

private:
    friend class Txml;
    struct Hint {
        std::string pattern;
        std::size_t from;   // no occurrence of the pattern starts before this offset
    };

    // Offsets count in the remaining text.
    std::size_t findfirst(std::string_view pattern);   // resumes from the pattern's hint
    std::size_t find(std::string_view pattern, std::size_t from) const;
    std::string substr(std::size_t offset, std::size_t length) const;
    void remove(std::size_t offset, std::size_t length);
    void closegap();
    std::string_view head() const;   // the remaining text before the hole
    std::string_view tail() const;   // and after it

    std::string m_text;
    std::size_t m_start = 0;      // bytes before it are taken
    std::size_t m_gap_begin = 0;  // the hole [m_gap_begin, m_gap_end) is taken too
    std::size_t m_gap_end = 0;
    std::vector<Hint> m_hints;
};

class Txml {
public:
    // Every writer and reader raises EInvalidArgument "Invalid argument" for an invalid name.
    //
    // The writers leave out of what they wrap the characters no XML document may hold (see
    // drop_disallowed_characters), so that what is built of them is well-formed whatever the
    // texts hold: a name with a control character pasted into it would otherwise make the whole
    // file unreadable to every XML reader.

    // s := <?xml version="1.0" encoding="UTF-8" ?>
    static void header(std::string& s);
    // s := "<" name ">" s "</" name ">"; the content is not escaped here (callers escape texts).
    static void element(std::string& s, std::string_view name);
    static void elementwithattributes(std::string& s, std::string_view name, std::string_view attributes);
    // s (the attribute text) := "<" name " " s " />"
    static void emptyelement(std::string& s, std::string_view name);
    // s += " " name "=" quote escaped-value quote
    static void addattribute(std::string& s, std::string_view name, std::string_view value);

    // Takes out of s the characters XML 1.0 allows in no document, not even as a character
    // reference: the control characters below the blank other than tab, line feed and carriage
    // return, and U+FFFE and U+FFFF. Whether there were any.
    static bool drop_disallowed_characters(std::string& s);

    // The first "<name>" and the first "</name>" after it: content between them.
    static void takeelement(XmlBuffer& buffer, std::string_view name, std::string& content);
    // The first "<name" (a longer name with the same beginning matches too) and the first
    // "</name>" after it: the attribute text followed directly by the content (the first ">"
    // after the attributes dropped). Meant for elements that have attributes.
    static void takeelementwithattributes(XmlBuffer& buffer, std::string_view name, std::string& text);
    // The first "<name " and the first "/>" after it: the attribute text between them.
    static void takeemptyelement(XmlBuffer& buffer, std::string_view name, std::string& attributes);
    // The same on a plain text, for small texts: each call copies the text once.
    static void takeelement(std::string& buffer, std::string_view name, std::string& content);
    static void takeelementwithattributes(std::string& buffer, std::string_view name, std::string& text);
    static void takeemptyelement(std::string& buffer, std::string_view name, std::string& attributes);
    // The first name "=" anywhere in text (so "uuid=" matches "id"), the character after "="
    // taken as the opening quote, the value up to the next double quote.
    static void takeattribute(std::string& text, std::string_view name, std::string& value);

    // "&" (unless it begins "&amp;"), "<", ">", double quote and apostrophe to their entities,
    // in one pass.
    static void escape(std::string& s);
    // The five entities, and character references ("&#10;", "&#x0A;", "&#8364;" as UTF-8),
    // back to their characters, in one pass: "&amp;lt;" becomes "&lt;". A reference to no
    // character ("&#0;", "&#xD800;", past U+10FFFF) stays as it stands.
    static void unescape(std::string& s);
    // No "<", ">", apostrophe, double quote or "&".
    static bool validname(std::string_view name);

    // The single steps: every c to entity; every entity to c (one pass, no rescan).
    static void replacecharbyentity(std::string& s, char c, std::string_view entity);
    static void replaceentitybychar(std::string& s, std::string_view entity, char c);
};
