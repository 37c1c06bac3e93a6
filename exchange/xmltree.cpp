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

// Where the local name of a qualified one begins: after the namespace prefix and its colon.
std::size_t localstart(std::string_view qualified)
{
    const std::size_t colon = qualified.rfind(':');
    return colon == std::string_view::npos ? 0 : colon + 1;
}

std::string joined(std::string_view prefix, std::string_view local)
{
    std::string qualified(prefix);
    qualified += local;
    return qualified;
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
// one written as a character reference stays what it is. Written over `text`, whose storage
// is kept.
void attributevalue(std::string_view raw, std::string& text)
{
    if (raw.find_first_of("\r\n\t&") == std::string_view::npos) {
        text.assign(raw);
        return;
    }
    text.clear();
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
        text += c == '\r' || c == '\n' || c == '\t' ? ' ' : c;
    }
    if (text.find('&') != std::string::npos) Txml::unescape(text);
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
    std::string rootprefix;          // the root's namespace prefix with its colon
    std::vector<std::string> open;   // qualified names of the elements open around the pass
    XmlElement scratch;              // the start tags passed on the way to the next element asked for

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
        // Only a piece that came back full asks for a larger one: a small file ends inside its
        // first, and the store that holds it is not made larger just to learn that.
        if (n == piece) piece = std::min(piece * 2, largestpiece);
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

    // The name at pos; the view lasts until more text is pulled.
    std::string_view name()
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
        return view(start, pos - start);
    }

    // The start tag at pos ("<" included) read into `element`: its name and attributes, its text
    // emptied, its children left to the caller; `prefix` takes the name's namespace prefix with
    // its colon. True when the tag closes itself. The element's strings are written over, so that
    // an element read again and again (one data set after the other) allocates nothing new.
    bool starttag(XmlElement& element, std::string& prefix)
    {
        ++pos;
        const std::string_view qualified = name();
        const std::size_t local = localstart(qualified);
        prefix.assign(qualified.substr(0, local));
        element.name.assign(qualified.substr(local));
        element.text.clear();
        std::size_t count = 0;
        for (;;) {
            skipblanks();
            if (pos >= end()) fail("unfinished start tag of " + joined(prefix, element.name));
            if (atpos("/>") || at(pos) == '>') {
                element.attributes.resize(count);
                const bool closed = at(pos) == '/';
                pos += closed ? 2 : 1;
                return closed;
            }
            if (count == element.attributes.size()) {
                if (count == 0) element.attributes.reserve(8);
                element.attributes.emplace_back();
            }
            auto& [attribute, value] = element.attributes[count++];
            attribute.assign(name());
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
            attributevalue(view(pos, close - pos), value);
            pos = close + 1;
        }
    }

    // starttag: a start tag is at pos, for starttag to read; endtag: the end tag of the innermost
    // element was read; other: other markup was passed.
    enum class Item : std::uint8_t { starttag, endtag, other };

    // Up to the next start tag, end tag or other markup inside an element, its character data
    // before it added to `text` (when given). `depth` elements are open; the closest is named
    // by its namespace prefix (with its colon) and local name.
    Item nextitem(std::string* text, std::size_t depth, std::string_view prefix, std::string_view local)
    {
        mark = pos;
        const std::size_t lt = findchar('<', pos);
        if (lt == std::string_view::npos) {
            pos = end();
            fail("the element " + joined(prefix, local) + " is not closed");
        }
        if (lt > pos && text != nullptr) appendchardata(*text, view(pos, lt - pos));
        pos = lt;
        mark = pos;
        if (atpos("</")) {
            pos += 2;
            const std::string_view closing = name();
            if (closing.size() != prefix.size() + local.size() || !closing.starts_with(prefix) || !closing.ends_with(local))
                fail("the element " + joined(prefix, local) + " is closed by " + std::string(closing));
            skipblanks();
            if (pos >= end() || at(pos) != '>') fail("unfinished end tag of " + joined(prefix, local));
            ++pos;
            return Item::endtag;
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
            return Item::starttag;
        }
        return Item::other;
    }

    // Everything inside `top`, whose start tag was read (its namespace prefix `topprefix`) and
    // which is open inside `outer` others; no recursion, so a deep document cannot exhaust the
    // stack while it is read. Children the tree already holds are written over and those left
    // over dropped: a tree read again keeps its storage.
    void build(XmlElement& top, std::string_view topprefix, std::size_t outer)
    {
        struct Open {
            XmlElement* element;
            std::string prefix;
            std::size_t children = 0;   // read so far
        };
        std::vector<Open> opened{{&top, std::string(topprefix)}};
        std::string prefix;
        for (;;) {
            Open& innermost = opened.back();
            XmlElement& element = *innermost.element;
            const Item item = nextitem(&element.text, outer + opened.size(), innermost.prefix, element.name);
            if (item == Item::endtag) {
                element.children.resize(innermost.children);
                opened.pop_back();
                if (opened.empty()) return;
            } else if (item == Item::starttag) {
                if (innermost.children == element.children.size()) element.children.emplace_back();
                XmlElement& child = element.children[innermost.children++];
                // A child closed by its own tag is complete; one with content is filled in place.
                if (starttag(child, prefix))
                    child.children.clear();
                else
                    opened.push_back({&child, prefix});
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
        rootopen = !starttag(root, rootprefix);
        if (rootopen) open.push_back(joined(rootprefix, root.name));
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
        if (s.rootopen) s.build(element, s.rootprefix, 0);
        s.open.clear();
        s.finish();
        return true;
    }
    s.rootgiven = true;
    std::string prefix;
    while (!s.open.empty()) {
        const std::string_view innermost = s.open.back();
        const std::size_t local = localstart(innermost);
        const State::Item item = s.nextitem(nullptr, s.open.size(), innermost.substr(0, local), innermost.substr(local));
        if (item == State::Item::endtag) {
            s.open.pop_back();
        } else if (item == State::Item::starttag) {
            const bool closed = s.starttag(s.scratch, prefix);
            if (s.scratch.name == name) {
                // Assigned, not moved: the element keeps its storage for the tree read into it.
                element.name = s.scratch.name;
                element.attributes = s.scratch.attributes;
                element.text.clear();
                if (closed)
                    element.children.clear();
                else
                    s.build(element, prefix, s.open.size());
                return true;
            }
            if (!closed) s.open.push_back(joined(prefix, s.scratch.name));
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
    if (s.rootopen) s.build(whole, s.rootprefix, 0);
    s.open.clear();
    s.rootgiven = true;
    s.finish();
    return whole;
}

XmlElement parsexmldocument(std::string_view text) { return XmlPullReader(text).document(); }
