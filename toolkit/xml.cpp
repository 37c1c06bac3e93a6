#include "toolkit/xml.h"

#include "numerics/errors.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {
struct Entity {
    std::string_view text;
    char c;
};
// In the order in which they are tried.
constexpr Entity entities[] = {{"&quot;", '"'}, {"&apos;", '\''}, {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}};

// A character reference ("&#8364;", "&#x20AC;") at the start of `text` appended to `out` as
// UTF-8; the result is the length of the reference, 0 when `text` starts with none. A
// reference to no character (0, a surrogate, past U+10FFFF) is no reference: it stays as it
// stands, as an unknown entity does.
std::size_t append_character_reference(std::string& out, std::string_view text)
{
    if (!text.starts_with("&#")) return 0;
    const bool hex = text.size() > 2 && (text[2] == 'x' || text[2] == 'X');
    const std::size_t first = hex ? 3 : 2;
    std::uint32_t code = 0;
    std::size_t i = first;
    for (; i < text.size() && text[i] != ';'; ++i) {
        const char c = text[i];
        std::uint32_t digit;
        if (c >= '0' && c <= '9') digit = static_cast<std::uint32_t>(c - '0');
        else if (hex && c >= 'a' && c <= 'f') digit = static_cast<std::uint32_t>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F') digit = static_cast<std::uint32_t>(c - 'A' + 10);
        else return 0;
        code = code * (hex ? 16 : 10) + digit;
        if (code > 0x10FFFF) return 0;   // also keeps the sum from overflowing
    }
    if (i == first || i == text.size()) return 0;   // no digits, or no ";"
    if (code == 0 || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    const auto byte = [&out](std::uint32_t b) { out += static_cast<char>(b); };
    if (code < 0x80) {
        byte(code);
    } else if (code < 0x800) {
        byte(0xC0 | (code >> 6));
        byte(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        byte(0xE0 | (code >> 12));
        byte(0x80 | ((code >> 6) & 0x3F));
        byte(0x80 | (code & 0x3F));
    } else {
        byte(0xF0 | (code >> 18));
        byte(0x80 | ((code >> 12) & 0x3F));
        byte(0x80 | ((code >> 6) & 0x3F));
        byte(0x80 | (code & 0x3F));
    }
    return i + 1;
}

// The length of the character at s[i] when XML allows it in no document, else 0: a control
// character other than tab, line feed and carriage return, or U+FFFE or U+FFFF (EF BF BE, EF BF BF).
std::size_t disallowed_at(std::string_view s, std::size_t i)
{
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x20) return c == '\t' || c == '\n' || c == '\r' ? 0 : 1;
    if (c == 0xEF && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0xBF &&
        (static_cast<unsigned char>(s[i + 2]) & 0xFE) == 0xBE)
        return 3;
    return 0;
}

// Where the first character XML does not allow begins; npos when there is none. A block of bytes
// is looked at whole first: every level of a document wraps its content again, so the test runs
// over large texts many times and must keep up with the copy beside it.
std::size_t first_disallowed(std::string_view s)
{
    constexpr std::size_t block = 32;
    std::size_t i = 0;
    for (; i + block <= s.size(); i += block) {
        unsigned suspect = 0;
        for (std::size_t j = i; j < i + block; ++j) {
            const auto c = static_cast<unsigned char>(s[j]);
            suspect |= static_cast<unsigned>(c < 0x20) | static_cast<unsigned>(c == 0xEF);
        }
        if (suspect == 0) continue;
        for (std::size_t j = i; j < i + block; ++j)
            if (disallowed_at(s, j) != 0) return j;
    }
    for (; i < s.size(); ++i)
        if (disallowed_at(s, i) != 0) return i;
    return std::string_view::npos;
}

void check_name(std::string_view name)
{
    if (!Txml::validname(name)) throw EInvalidArgument();
}

// Content that holds markup is left for the next take, which unescapes its leaves.
void unescape_leaf(std::string& content)
{
    if (content.find('<') == std::string::npos) Txml::unescape(content);
}

std::string concat(std::initializer_list<std::string_view> parts)
{
    std::size_t size = 0;
    for (std::string_view p : parts) size += p.size();
    std::string out;
    out.reserve(size);
    for (std::string_view p : parts) out.append(p);
    return out;
}

template <class Take>
void take_from_text(std::string& buffer, std::string_view name, std::string& out, Take take)
{
    check_name(name);   // before the buffer is moved out, so an error leaves it in place
    XmlBuffer xml(std::move(buffer));
    take(xml, name, out);
    buffer = xml.release();
}
}  // namespace

// --- XmlBuffer

namespace {
constexpr std::size_t max_hints = 8;
constexpr std::size_t max_shifted_head = 4096;
}

XmlBuffer::XmlBuffer(std::string text)
    : m_text(std::move(text)), m_gap_begin(m_text.size()), m_gap_end(m_text.size())
{
}

std::string_view XmlBuffer::head() const
{
    return std::string_view(m_text).substr(m_start, m_gap_begin - m_start);
}

std::string_view XmlBuffer::tail() const { return std::string_view(m_text).substr(m_gap_end); }

std::string_view XmlBuffer::view()
{
    closegap();
    return std::string_view(m_text).substr(m_start);
}

std::string XmlBuffer::str() const { return concat({head(), tail()}); }

std::string XmlBuffer::release()
{
    closegap();
    m_text.erase(0, m_start);
    std::string out = std::move(m_text);
    *this = XmlBuffer();
    return out;
}

void XmlBuffer::closegap()
{
    const std::size_t before = m_gap_begin - m_start;
    const std::size_t after = m_text.size() - m_gap_end;
    if (before <= after) {
        std::memmove(m_text.data() + m_gap_end - before, m_text.data() + m_start, before);
        m_start = m_gap_end - before;
    } else {
        std::memmove(m_text.data() + m_gap_begin, m_text.data() + m_gap_end, after);
        m_text.resize(m_gap_begin + after);
    }
    m_gap_begin = m_gap_end = m_text.size();
}

std::size_t XmlBuffer::find(std::string_view pattern, std::size_t from) const
{
    const std::string_view h = head(), t = tail();
    const std::size_t reach = pattern.empty() ? 0 : pattern.size() - 1;
    std::size_t tail_from = 0;
    if (from < h.size()) {
        const std::size_t at = h.find(pattern, from);
        if (at != std::string_view::npos) return at;
        // A match that starts before the hole and ends after it.
        const std::size_t seam = std::max(from, h.size() >= reach ? h.size() - reach : 0);
        const std::string window = concat({h.substr(seam), t.substr(0, reach)});
        const std::size_t in_window = window.find(pattern);
        if (in_window != std::string::npos) return seam + in_window;
    } else {
        tail_from = from - h.size();
    }
    const std::size_t at = t.find(pattern, tail_from);
    return at == std::string_view::npos ? at : h.size() + at;
}

std::size_t XmlBuffer::findfirst(std::string_view pattern)
{
    auto hint = std::find_if(m_hints.begin(), m_hints.end(), [&](const Hint& h) { return h.pattern == pattern; });
    if (hint == m_hints.end()) {
        if (m_hints.size() == max_hints) m_hints.erase(m_hints.begin());
        m_hints.push_back(Hint{std::string(pattern), 0});
        hint = m_hints.end() - 1;
    }
    const std::size_t at = find(pattern, hint->from);
    if (at != std::string::npos)
        hint->from = at;
    else
        hint->from = size() >= pattern.size() ? size() - pattern.size() + 1 : 0;
    return at;
}

std::string XmlBuffer::substr(std::size_t offset, std::size_t length) const
{
    const std::string_view h = head(), t = tail();
    if (offset >= h.size()) return std::string(t.substr(offset - h.size(), length));
    if (offset + length <= h.size()) return std::string(h.substr(offset, length));
    return concat({h.substr(offset), t.substr(0, offset + length - h.size())});
}

void XmlBuffer::remove(std::size_t offset, std::size_t length)
{
    char* text = m_text.data();
    const std::size_t before = m_gap_begin - m_start;
    if (offset >= before) {
        // The hole travels forward to the removed piece, taking the text between along.
        const std::size_t at = m_gap_end + (offset - before);
        std::memmove(text + m_gap_begin, text + m_gap_end, at - m_gap_end);
        m_gap_begin += at - m_gap_end;
        m_gap_end = at + length;
    } else if (offset + length <= before) {
        // A short kept head (a header before repeated elements) is cheaper to shift than the
        // hole; a long one would be shifted again at every take, so the hole moves instead.
        const std::size_t between = before - offset - length;
        if (offset <= std::min(between, max_shifted_head)) {
            std::memmove(text + m_start + length, text + m_start, offset);
            m_start += length;
        } else {
            std::memmove(text + m_gap_end - between, text + m_start + offset + length, between);
            m_gap_end -= between;
            m_gap_begin = m_start + offset;
        }
    } else {
        m_gap_end += offset + length - before;
        m_gap_begin = m_start + offset;
    }

    // What a hint knew still holds, shifted, except where the two sides of the removed piece
    // now meet: a match may start there that did not exist before.
    for (Hint& hint : m_hints) {
        const std::size_t reach = hint.pattern.empty() ? 0 : hint.pattern.size() - 1;
        const std::size_t seam = offset >= reach ? offset - reach : 0;
        if (hint.from <= seam) continue;
        std::size_t limit = hint.from;
        if (hint.from > offset) limit = hint.from < offset + length ? offset : hint.from - length;
        const std::size_t span = std::min(limit, offset) - seam;
        const std::size_t in_window = substr(seam, span + reach).find(hint.pattern);
        hint.from = in_window < span ? seam + in_window : limit;
    }
}

// --- writers

void Txml::header(std::string& s) { s = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>"; }

void Txml::element(std::string& s, std::string_view name)
{
    check_name(name);
    drop_disallowed_characters(s);
    s = concat({"<", name, ">", s, "</", name, ">"});
}

void Txml::elementwithattributes(std::string& s, std::string_view name, std::string_view attributes)
{
    check_name(name);
    std::string legal;
    if (first_disallowed(attributes) != std::string_view::npos) {
        legal = attributes;
        drop_disallowed_characters(legal);
        attributes = legal;
    }
    drop_disallowed_characters(s);
    s = concat({"<", name, " ", attributes, ">", s, "</", name, ">"});
}

void Txml::emptyelement(std::string& s, std::string_view name)
{
    check_name(name);
    drop_disallowed_characters(s);
    s = concat({"<", name, " ", s, " />"});
}

void Txml::addattribute(std::string& s, std::string_view name, std::string_view value)
{
    check_name(name);
    std::string escaped(value);
    escape(escaped);
    drop_disallowed_characters(escaped);
    s.append(concat({" ", name, "=\"", escaped, "\""}));
}

// --- readers

void Txml::takeelement(XmlBuffer& buffer, std::string_view name, std::string& content)
{
    check_name(name);
    content.clear();
    const std::string open = concat({"<", name, ">"});
    const std::string close = concat({"</", name, ">"});
    const std::size_t start = buffer.findfirst(open);
    if (start == std::string::npos) return;
    const std::size_t end = buffer.find(close, start + open.size());
    if (end == std::string::npos) return;
    content = buffer.substr(start + open.size(), end - start - open.size());
    buffer.remove(start, end + close.size() - start);
    unescape_leaf(content);
}

void Txml::takeelementwithattributes(XmlBuffer& buffer, std::string_view name, std::string& text)
{
    check_name(name);
    text.clear();
    const std::string open = concat({"<", name});
    const std::string close = concat({"</", name, ">"});
    const std::size_t start = buffer.findfirst(open);
    if (start == std::string::npos) return;
    const std::size_t end = buffer.find(close, start + open.size());
    if (end == std::string::npos) return;
    // The character after the name is the blank before the attributes.
    const std::size_t from = std::min(start + open.size() + 1, end);
    const std::string inner = buffer.substr(from, end - from);
    const std::size_t gt = inner.find('>');
    if (gt == std::string::npos) {
        text = inner;
    } else {
        std::string content = inner.substr(gt + 1);
        unescape_leaf(content);
        text = concat({std::string_view(inner).substr(0, gt), content});
    }
    buffer.remove(start, end + close.size() - start);
}

void Txml::takeemptyelement(XmlBuffer& buffer, std::string_view name, std::string& attributes)
{
    check_name(name);
    attributes.clear();
    const std::string open = concat({"<", name, " "});
    const std::size_t start = buffer.findfirst(open);
    if (start == std::string::npos) return;
    const std::size_t end = buffer.find("/>", start + open.size());
    if (end == std::string::npos) return;
    attributes = buffer.substr(start + open.size(), end - start - open.size());
    buffer.remove(start, end + 2 - start);
}

void Txml::takeelement(std::string& buffer, std::string_view name, std::string& content)
{
    take_from_text(buffer, name, content,
                   [](XmlBuffer& b, std::string_view n, std::string& out) { takeelement(b, n, out); });
}

void Txml::takeelementwithattributes(std::string& buffer, std::string_view name, std::string& text)
{
    take_from_text(buffer, name, text, [](XmlBuffer& b, std::string_view n, std::string& out) {
        takeelementwithattributes(b, n, out);
    });
}

void Txml::takeemptyelement(std::string& buffer, std::string_view name, std::string& attributes)
{
    take_from_text(buffer, name, attributes,
                   [](XmlBuffer& b, std::string_view n, std::string& out) { takeemptyelement(b, n, out); });
}

void Txml::takeattribute(std::string& text, std::string_view name, std::string& value)
{
    check_name(name);
    value.clear();
    const std::string key = concat({name, "="});
    const std::size_t start = text.find(key);
    if (start == std::string::npos) return;
    const std::size_t quote = start + key.size();
    if (quote >= text.size()) return;
    const std::size_t end = text.find('"', quote + 1);
    if (end == std::string::npos) return;
    value = text.substr(quote + 1, end - quote - 1);
    text.erase(start, end + 1 - start);
    unescape(value);
}

// --- entities and names

void Txml::escape(std::string& s)
{
    if (s.find_first_of("&<>\"'") == std::string::npos) return;
    std::string out;
    out.reserve(s.size() + s.size() / 4);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        const auto entity = std::find_if(std::begin(entities), std::end(entities),
                                         [c](const Entity& e) { return e.c == c; });
        if (entity == std::end(entities)) {
            out += c;
        } else if (c == '&' && s.compare(i, 5, "&amp;") == 0) {
            out += "&amp;";   // already escaped: taken over whole, not escaped again
            i += 4;
        } else {
            out += entity->text;
        }
    }
    s = std::move(out);
}

void Txml::unescape(std::string& s)
{
    if (s.find('&') == std::string::npos) return;
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            out += s[i];
            continue;
        }
        if (const std::size_t length = append_character_reference(out, std::string_view(s).substr(i))) {
            i += length - 1;
            continue;
        }
        const auto entity = std::find_if(std::begin(entities), std::end(entities),
                                         [&](const Entity& e) { return s.compare(i, e.text.size(), e.text) == 0; });
        if (entity == std::end(entities)) {
            out += s[i];
        } else {
            out += entity->c;
            i += entity->text.size() - 1;
        }
    }
    s = std::move(out);
}

bool Txml::drop_disallowed_characters(std::string& s)
{
    const std::size_t first = first_disallowed(s);
    if (first == std::string::npos) return false;
    // Kept characters move down over the dropped ones; the bytes ahead are still unread.
    std::size_t write = first;
    for (std::size_t read = first; read < s.size();) {
        if (const std::size_t length = disallowed_at(s, read)) {
            read += length;
            continue;
        }
        s[write++] = s[read++];
    }
    s.resize(write);
    return true;
}

bool Txml::validname(std::string_view name) { return name.find_first_of("<>'\"&") == std::string_view::npos; }

void Txml::replacecharbyentity(std::string& s, char c, std::string_view entity)
{
    std::string out;
    out.reserve(s.size());
    for (const char x : s) {
        if (x == c)
            out += entity;
        else
            out += x;
    }
    s = std::move(out);
}

void Txml::replaceentitybychar(std::string& s, std::string_view entity, char c)
{
    if (entity.empty()) return;
    std::string out;
    out.reserve(s.size());
    std::size_t from = 0;
    for (std::size_t at; (at = s.find(entity, from)) != std::string::npos; from = at + entity.size()) {
        out.append(s, from, at - from);
        out += c;
    }
    out.append(s, from);
    s = std::move(out);
}
