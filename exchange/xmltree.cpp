#include "exchange/xmltree.h"

#include "toolkit/xml.h"

#include <algorithm>
#include <cstdint>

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

// How much is pulled from a source at once: little at first, as most files are small, then more.
constexpr std::size_t firstpiece = std::size_t{1} << 13;
constexpr std::size_t largestpiece = std::size_t{1} << 18;

std::string localname(std::string_view qualified)
{
    const std::size_t colon = qualified.rfind(':');
    return std::string(colon == std::string_view::npos ? qualified : qualified.substr(colon + 1));
}

// Line ends as LF, then the entities: how XML hands over character data.
void appendchardata(std::string& text, std::string_view raw)
{
    if (raw.find_first_of("\r&") == std::string_view::npos) {
        text.append(raw);
        return;
    }
    const std::size_t from = text.size();
    text.reserve(from + raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\r') {
            text += '\n';
            if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
        } else {
            text += raw[i];
        }
    }
    if (text.find('&', from) == std::string::npos) return;
    std::string added = text.substr(from);
    Txml::unescape(added);
    text.resize(from);
    text += added;
}

// A line end (CR LF counts once) or a tab written in an attribute value reads as a blank;
// one written as a character reference stays what it is.
std::string attributevalue(std::string_view raw)
{
    if (raw.find_first_of("\r\n\t&") == std::string_view::npos) return std::string(raw);
    std::string text;
    text.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
        text += c == '\r' || c == '\n' || c == '\t' ? ' ' : c;
    }
    if (text.find('&') != std::string::npos) Txml::unescape(text);
    return text;
}

}  // namespace

// Offsets count from the start of the document; the text at hand begins at `base`. Bytes before
// `mark`, the start of the construct being read, may be let go when more are pulled.
struct XmlPullReader::State {
    std::string_view text;
    std::string store;
    XmlByteSource source;   // empty: the whole document is in `text`
    bool ended = false;
    std::size_t base = 0;
    std::size_t pos = 0;
    std::size_t mark = 0;
    std::size_t droppedlines = 0;
    std::size_t piece = firstpiece;

    bool rootread = false;
    bool rootopen = false;   // the root has content still to read
    bool rootgiven = false;
    bool finished = false;
    XmlElement root;
    std::vector<std::string> open;   // qualified names of the elements open around the pass

    std::size_t end() const { return base + text.size(); }
    char at(std::size_t offset) const { return text[offset - base]; }
    std::string_view view(std::size_t from, std::size_t length) const { return text.substr(from - base, length); }

    [[noreturn]] void fail(const std::string& what) const
    {
        const std::size_t upto = std::min(pos, end()) - base;
        const auto line = 1 + droppedlines +
                          static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(upto), '\n'));
        throw EXmlMalformed("The file is no well-formed XML document: " + what + " (line " + std::to_string(line) + ")");
    }

    // Pulls another piece; false at the end of the source.
    bool more()
    {
        if (!source || ended) return false;
        const std::size_t drop = mark - base;
        if (drop > 0 && drop >= store.size() / 2) {
            droppedlines += static_cast<std::size_t>(std::count(store.begin(), store.begin() + static_cast<std::ptrdiff_t>(drop), '\n'));
            store.erase(0, drop);
            base += drop;
        }
        const std::size_t had = store.size();
        store.resize(had + piece);
        const std::size_t n = source(store.data() + had, piece);
        store.resize(had + n);
        piece = std::min(piece * 2, largestpiece);
        text = store;
        if (n == 0) ended = true;
        return n > 0;
    }
    // Whether n bytes from pos are at hand, pulling them when needed.
    bool have(std::size_t n)
    {
        while (end() - pos < n)
            if (!more()) return false;
        return true;
    }
    bool atpos(std::string_view s) { return have(s.size()) && view(pos, s.size()) == s; }
    // The offset of the first `pattern` from `from`; npos when the document has none.
    std::size_t find(std::string_view pattern, std::size_t from)
    {
        for (;;) {
            const std::size_t found = text.find(pattern, from - base);
            if (found != std::string_view::npos) return found + base;
            const std::size_t searched = end();
            if (!more()) return std::string_view::npos;
            from = std::max(from, searched - std::min(searched - base, pattern.size() - 1));
        }
    }
    std::size_t findchar(char c, std::size_t from)
    {
        for (;;) {
            const std::size_t found = text.find(c, from - base);
            if (found != std::string_view::npos) return found + base;
            from = end();
            if (!more()) return std::string_view::npos;
        }
    }

    // Moves past the first `endtext` from here; fails with `what` when there is none.
    void skippast(std::string_view endtext, const char* what)
    {
        const std::size_t found = find(endtext, pos);
        if (found == std::string_view::npos) {
            pos = end();
            fail(what);
        }
        pos = found + endtext.size();
    }

    void skipblanks()
    {
        for (;;) {
            while (pos < end() && isblank(at(pos))) ++pos;
            if (pos < end() || !more()) return;
        }
    }

    // Blanks, comments, processing instructions (the declaration among them) and, before the
    // root, the document type declaration, whose internal subset is skipped unread.
    void skipmisc(bool prolog)
    {
        for (;;) {
            mark = pos;
            skipblanks();
            mark = pos;
            if (atpos("<?")) {
                skippast("?>", "unfinished processing instruction");
            } else if (atpos("<!--")) {
                skippast("-->", "unfinished comment");
            } else if (prolog && atpos("<!DOCTYPE")) {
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
        for (pos += 9; pos < end() || more(); ++pos) {
            const char c = at(pos);
            if (quote != 0) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '[') {
                ++brackets;
            } else if (c == ']') {
                --brackets;
            } else if (c == '>' && brackets <= 0) {
                ++pos;
                return;
            }
        }
        fail("unfinished document type declaration");
    }

    std::string name()
    {
        const std::size_t start = pos;
        for (;;) {
            while (pos < end()) {
                const char c = at(pos);
                if (isblank(c) || c == '/' || c == '>' || c == '=' || c == '<') break;
                ++pos;
            }
            if (pos < end() || !more()) break;
        }
        if (pos == start) fail("a name is missing");
        return std::string(view(start, pos - start));
    }

    // The start tag at pos ("<" included); true when it closes itself.
    bool starttag(XmlElement& element, std::string& qualified)
    {
        ++pos;
        qualified = name();
        element.name = localname(qualified);
        for (;;) {
            skipblanks();
            if (pos >= end()) fail("unfinished start tag of " + qualified);
            if (atpos("/>")) {
                pos += 2;
                return true;
            }
            if (at(pos) == '>') {
                ++pos;
                return false;
            }
            std::string attribute = name();
            skipblanks();
            if (pos >= end() || at(pos) != '=') fail("no value for attribute " + attribute);
            ++pos;
            skipblanks();
            if (pos >= end() || (at(pos) != '"' && at(pos) != '\'')) fail("no quote before the value of " + attribute);
            const char quote = at(pos++);
            const std::size_t close = findchar(quote, pos);
            if (close == std::string_view::npos) {
                pos = end();
                fail("unfinished value of attribute " + attribute);
            }
            if (element.attributes.empty()) element.attributes.reserve(8);
            element.attributes.emplace_back(std::move(attribute), attributevalue(view(pos, close - pos)));
            pos = close + 1;
        }
    }

    // start: an element with content follows; empty: an element closed by its own tag.
    enum class Item : std::uint8_t { start, empty, end, other };

    // The next start tag, end tag or other markup inside an element, its character data before
    // it added to `text` (when given). `depth` elements are open; `innermost` names the one
    // closest, for the message when the document ends inside it.
    Item nextitem(std::string* text, std::size_t depth, const std::string& innermost, XmlElement& element,
                  std::string& qualified)
    {
        mark = pos;
        const std::size_t lt = findchar('<', pos);
        if (lt == std::string_view::npos) {
            pos = end();
            fail("the element " + innermost + " is not closed");
        }
        if (lt > pos && text != nullptr) appendchardata(*text, view(pos, lt - pos));
        pos = lt;
        mark = pos;
        if (atpos("</")) {
            pos += 2;
            qualified = name();
            if (qualified != innermost) fail("the element " + innermost + " is closed by " + qualified);
            skipblanks();
            if (pos >= end() || at(pos) != '>') fail("unfinished end tag of " + qualified);
            ++pos;
            return Item::end;
        }
        if (atpos("<!--")) {
            skippast("-->", "unfinished comment");
        } else if (atpos("<![CDATA[")) {
            const std::size_t start = pos + 9;
            skippast("]]>", "unfinished CDATA section");
            if (text != nullptr) text->append(view(start, pos - 3 - start));
        } else if (atpos("<?")) {
            skippast("?>", "unfinished processing instruction");
        } else if (atpos("<!")) {
            fail("a declaration inside an element");
        } else {
            if (depth >= xmlmaxdepth) fail("elements nested too deeply");
            return starttag(element, qualified) ? Item::empty : Item::start;
        }
        return Item::other;
    }

    // Everything inside `top`, whose start tag was read and which is open inside `outer` others;
    // no recursion, so a deep document cannot exhaust the stack while it is read.
    void build(XmlElement& top, const std::string& topqualified, std::size_t outer)
    {
        struct Open {
            XmlElement* element;
            std::string qualified;
        };
        std::vector<Open> opened{{&top, topqualified}};
        std::string qualified;
        for (;;) {
            Open& innermost = opened.back();
            XmlElement next;
            const Item item = nextitem(&innermost.element->text, outer + opened.size(), innermost.qualified, next, qualified);
            if (item == Item::end) {
                opened.pop_back();
                if (opened.empty()) return;
            } else if (item != Item::other) {
                // A child closed by its own tag is complete; one with content is filled in place.
                XmlElement& child = innermost.element->children.emplace_back(std::move(next));
                if (item == Item::start) opened.push_back({&child, std::move(qualified)});
            }
        }
    }

    void readroot()
    {
        if (rootread) return;
        rootread = true;
        if (atpos("\xEF\xBB\xBF")) pos += 3;
        skipmisc(true);
        if (!have(1)) fail("no root element");
        if (at(pos) != '<') fail("text before the root element");
        std::string qualified;
        rootopen = !starttag(root, qualified);
        if (rootopen) open.push_back(std::move(qualified));
    }

    // The end of the document: nothing but comments and processing instructions after the root.
    void finish()
    {
        finished = true;
        skipmisc(false);
        if (have(1)) fail("text after the root element");
    }
};

XmlPullReader::XmlPullReader(std::string_view text) : m(std::make_unique<State>())
{
    m->text = text;
    m->ended = true;
}

XmlPullReader::XmlPullReader(XmlByteSource source) : m(std::make_unique<State>())
{
    m->source = std::move(source);
}

XmlPullReader::~XmlPullReader() = default;

const XmlElement& XmlPullReader::root()
{
    m->readroot();
    return m->root;
}

bool XmlPullReader::next(std::string_view name, XmlElement& element)
{
    State& s = *m;
    s.readroot();
    if (s.finished) return false;
    if (!s.rootgiven && s.root.name == name) {
        s.rootgiven = true;
        element = s.root;
        if (s.rootopen) s.build(element, s.open.back(), 0);
        s.open.clear();
        s.finish();
        return true;
    }
    s.rootgiven = true;
    XmlElement scratch;
    std::string qualified;
    while (!s.open.empty()) {
        scratch = XmlElement();
        const State::Item item = s.nextitem(nullptr, s.open.size(), s.open.back(), scratch, qualified);
        if (item == State::Item::end) {
            s.open.pop_back();
        } else if (item != State::Item::other && scratch.name == name) {
            element = std::move(scratch);
            if (item == State::Item::start) s.build(element, qualified, s.open.size());
            return true;
        } else if (item == State::Item::start) {
            s.open.push_back(std::move(qualified));
        }
    }
    s.finish();
    return false;
}

XmlElement XmlPullReader::document()
{
    State& s = *m;
    s.readroot();
    XmlElement whole = std::move(s.root);
    if (s.rootopen) s.build(whole, s.open.back(), 0);
    s.open.clear();
    s.rootgiven = true;
    s.finish();
    return whole;
}

XmlElement parsexmldocument(std::string_view text) { return XmlPullReader(text).document(); }
