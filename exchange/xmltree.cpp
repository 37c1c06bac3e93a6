#include "exchange/xmltree.h"

#include "toolkit/xml.h"

#include <algorithm>

std::string XmlElement::value(std::string_view attribute) const
{
    for (const auto& [name, text] : attributes)
        if (name == attribute) return text;
    return {};
}

bool XmlElement::has(std::string_view attribute) const
{
    return std::any_of(attributes.begin(), attributes.end(), [&](const auto& a) { return a.first == attribute; });
}

const XmlElement* XmlElement::child(std::string_view childname) const
{
    for (const XmlElement& c : children)
        if (c.name == childname) return &c;
    return nullptr;
}

std::vector<const XmlElement*> XmlElement::childrennamed(std::string_view childname) const
{
    std::vector<const XmlElement*> found;
    for (const XmlElement& c : children)
        if (c.name == childname) found.push_back(&c);
    return found;
}

namespace {

bool isblank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

class XmlReader {
public:
    explicit XmlReader(std::string_view text) : m_text(text) {}

    XmlElement document()
    {
        if (m_text.starts_with("\xEF\xBB\xBF")) m_pos = 3;
        skipmisc(true);
        if (m_pos >= m_text.size()) fail("no root element");
        if (m_text[m_pos] != '<') fail("text before the root element");
        XmlElement root = element();
        skipmisc(false);
        if (m_pos < m_text.size()) fail("text after the root element");
        return root;
    }

private:
    [[noreturn]] void fail(const std::string& what) const
    {
        const std::size_t at = std::min(m_pos, m_text.size());
        const auto line = 1 + std::count(m_text.begin(), m_text.begin() + static_cast<std::ptrdiff_t>(at), '\n');
        throw EXmlMalformed("The file is no well-formed XML document: " + what + " (line " + std::to_string(line) + ")");
    }

    bool at(std::string_view s) const { return m_text.substr(m_pos).starts_with(s); }

    // Moves past the first `end` from here; fails with `what` when there is none.
    void skippast(std::string_view end, const char* what)
    {
        const std::size_t found = m_text.find(end, m_pos);
        if (found == std::string_view::npos) {
            m_pos = m_text.size();
            fail(what);
        }
        m_pos = found + end.size();
    }

    void skipblanks()
    {
        while (m_pos < m_text.size() && isblank(m_text[m_pos])) ++m_pos;
    }

    // Blanks, comments, processing instructions (the declaration among them) and, before the
    // root, the document type declaration, whose internal subset is skipped unread.
    void skipmisc(bool prolog)
    {
        for (;;) {
            skipblanks();
            if (at("<?")) {
                skippast("?>", "unfinished processing instruction");
            } else if (at("<!--")) {
                skippast("-->", "unfinished comment");
            } else if (prolog && at("<!DOCTYPE")) {
                skipdoctype();
            } else {
                return;
            }
        }
    }

    void skipdoctype()
    {
        int brackets = 0;
        char quote = 0;
        for (m_pos += 9; m_pos < m_text.size(); ++m_pos) {
            const char c = m_text[m_pos];
            if (quote != 0) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '[') {
                ++brackets;
            } else if (c == ']') {
                --brackets;
            } else if (c == '>' && brackets <= 0) {
                ++m_pos;
                return;
            }
        }
        fail("unfinished document type declaration");
    }

    std::string_view name()
    {
        const std::size_t start = m_pos;
        while (m_pos < m_text.size() && !isblank(m_text[m_pos]) && m_text[m_pos] != '/' && m_text[m_pos] != '>' &&
               m_text[m_pos] != '=' && m_text[m_pos] != '<')
            ++m_pos;
        if (m_pos == start) fail("a name is missing");
        return m_text.substr(start, m_pos - start);
    }

    static std::string localname(std::string_view qualified)
    {
        const std::size_t colon = qualified.rfind(':');
        return std::string(colon == std::string_view::npos ? qualified : qualified.substr(colon + 1));
    }

    // Line ends as LF, then the entities: how XML hands over character data.
    static std::string chardata(std::string_view raw)
    {
        std::string text;
        text.reserve(raw.size());
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '\r') {
                text += '\n';
                if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
            } else {
                text += raw[i];
            }
        }
        Txml::unescape(text);
        return text;
    }

    // A line end (CR LF counts once) or a tab written in an attribute value reads as a blank;
    // one written as a character reference stays what it is.
    static std::string attributevalue(std::string_view raw)
    {
        std::string text;
        text.reserve(raw.size());
        for (std::size_t i = 0; i < raw.size(); ++i) {
            const char c = raw[i];
            if (c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
            text += c == '\r' || c == '\n' || c == '\t' ? ' ' : c;
        }
        Txml::unescape(text);
        return text;
    }

    // The start tag at m_pos ("<" included); true when it closes itself.
    bool starttag(XmlElement& element, std::string& qualified)
    {
        ++m_pos;
        qualified = std::string(name());
        element.name = localname(qualified);
        for (;;) {
            skipblanks();
            if (m_pos >= m_text.size()) fail("unfinished start tag of " + qualified);
            if (at("/>")) {
                m_pos += 2;
                return true;
            }
            if (m_text[m_pos] == '>') {
                ++m_pos;
                return false;
            }
            std::string attribute(name());
            skipblanks();
            if (m_pos >= m_text.size() || m_text[m_pos] != '=') fail("no value for attribute " + attribute);
            ++m_pos;
            skipblanks();
            if (m_pos >= m_text.size() || (m_text[m_pos] != '"' && m_text[m_pos] != '\'')) fail("no quote before the value of " + attribute);
            const char quote = m_text[m_pos++];
            const std::size_t end = m_text.find(quote, m_pos);
            if (end == std::string_view::npos) {
                m_pos = m_text.size();
                fail("unfinished value of attribute " + attribute);
            }
            element.attributes.emplace_back(std::move(attribute), attributevalue(m_text.substr(m_pos, end - m_pos)));
            m_pos = end + 1;
        }
    }

    // The element whose start tag begins at m_pos, with everything inside; no recursion, so a
    // deep document cannot exhaust the stack while it is read.
    XmlElement element()
    {
        struct Open {
            XmlElement element;
            std::string qualified;
        };
        std::vector<Open> open;
        open.emplace_back();
        if (starttag(open.back().element, open.back().qualified)) return std::move(open.back().element);
        for (;;) {
            const std::size_t lt = m_text.find('<', m_pos);
            if (lt == std::string_view::npos) {
                m_pos = m_text.size();
                fail("the element " + open.back().qualified + " is not closed");
            }
            if (lt > m_pos) open.back().element.text += chardata(m_text.substr(m_pos, lt - m_pos));
            m_pos = lt;
            if (at("</")) {
                m_pos += 2;
                const std::string_view closing = name();
                if (closing != open.back().qualified)
                    fail("the element " + open.back().qualified + " is closed by " + std::string(closing));
                skipblanks();
                if (m_pos >= m_text.size() || m_text[m_pos] != '>') fail("unfinished end tag of " + std::string(closing));
                ++m_pos;
                Open done = std::move(open.back());
                open.pop_back();
                if (open.empty()) return std::move(done.element);
                open.back().element.children.push_back(std::move(done.element));
            } else if (at("<!--")) {
                skippast("-->", "unfinished comment");
            } else if (at("<![CDATA[")) {
                const std::size_t start = m_pos + 9;
                skippast("]]>", "unfinished CDATA section");
                open.back().element.text.append(m_text.substr(start, m_pos - 3 - start));
            } else if (at("<?")) {
                skippast("?>", "unfinished processing instruction");
            } else if (at("<!")) {
                fail("a declaration inside an element");
            } else {
                if (open.size() >= xmlmaxdepth) fail("elements nested too deeply");
                Open next;
                if (starttag(next.element, next.qualified))
                    open.back().element.children.push_back(std::move(next.element));
                else
                    open.push_back(std::move(next));
            }
        }
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
};

}  // namespace

XmlElement parsexmldocument(std::string_view text) { return XmlReader(text).document(); }
