// docs/makemanual.cpp: makes the manual's files beside the program from its one source,
// docs/manual.md, when the program is built:
//
//     makemanual <manual.md> <program picture.png> <client picture.png> <program folder>
//
// writes KAVLA.pdf, GREBE.pdf and "Instructie GREBE.pdf" (the client edition's, with the client
// edition's page first and its picture), and help/<page>.html, one file per page, which F1 and
// "Help topics" open.
//
// The source is Markdown, read into pages by docs/manualsource.h. A link to another page is written
// [text](name.html); on paper it becomes the text and the page it points to, "Allocation (page 23)",
// and a link to that page. The line "<!-- contents -->" is replaced by the list of all pages on
// screen, and by nothing on paper, which has its contents with page numbers in front.
//
// On paper a page marked as a chapter ("<!-- page: name chapter -->") starts a new sheet; the pages
// after it follow on the same sheet under their own title, and stand under it in the PDF's outline.
#include "docs/manualsource.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

[[noreturn]] void fail(const QString& message)
{
    std::fprintf(stderr, "makemanual: %s\n", qPrintable(message));
    std::exit(1);
}

QString qs(const std::string& text) { return QString::fromStdString(text); }

QByteArray readfile(const QString& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) fail("cannot read " + file);
    return in.readAll();
}

void writefile(const QString& file, const QByteArray& bytes, QIODevice::OpenMode mode = QIODevice::Truncate)
{
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | mode) || out.write(bytes) != bytes.size()) fail("cannot write " + file);
}

QString contentslist(const std::vector<ManualPage>& pages)
{
    QString list = "## The pages of the manual\n\n";
    for (const ManualPage& page : pages)
        if (page.name != "contents") list += QString("- [%1](%2.html)\n").arg(qs(page.title), qs(page.name));
    return list;
}

QString withcontents(const ManualPage& page, const QString& contents)
{
    return qs(page.text).replace("<!-- contents -->", contents);
}

// --- the help pages

// The rich-text writer's page in the size and measure of a page meant for reading on screen.
QString readable(QString html)
{
    static const QRegularExpression body(R"(<body style="[^"]*">)");
    html.replace(body, "<body>");
    return html.replace("</style>",
                        "body { font-family: sans-serif; font-size: 11pt; line-height: 1.45; max-width: 46em;"
                        " margin: 1.5em auto; padding: 0 1em; }\n"
                        "table { border-collapse: collapse; margin: 0.5em 0; }\n"
                        "td { padding: 3px 8px; vertical-align: top; }\n"
                        "code { font-family: monospace; }\n</style>");
}

void writehelppages(const std::vector<ManualPage>& pages, const QString& folder)
{
    QDir(folder).removeRecursively();
    if (!QDir().mkpath(folder)) fail("cannot make " + folder);
    const QString contents = contentslist(pages);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const ManualPage& page = pages[i];
        QString nav = "[Contents](contents.html)";
        if (i > 0) nav += QString(" | Back: [%1](%2.html)").arg(qs(pages[i - 1].title), qs(pages[i - 1].name));
        if (i + 1 < pages.size())
            nav += QString(" | Next: [%1](%2.html)").arg(qs(pages[i + 1].title), qs(pages[i + 1].name));
        QTextDocument doc;
        doc.setMarkdown(withcontents(page, contents) + "\n---\n\n" + nav + '\n');
        doc.setMetaInformation(QTextDocument::DocumentTitle, "KAVLA manual - " + qs(page.title));
        writefile(folder + '/' + qs(page.name) + ".html", readable(doc.toHtml()).toUtf8());
    }
}

// --- the printed manual

// The pages in the order of one edition, and which of them start a new sheet: the chapters, the
// manual's introduction (the page "contents"), and the first page whatever it is.
struct Edition {
    QString file;
    QString title;
    QString subtitle;
    QImage picture;
    std::vector<const ManualPage*> order;
    bool startssheet(std::size_t i) const { return i == 0 || order[i]->chapter || order[i]->name == "contents"; }
};

// The printed page on which each page of the manual starts, by name; empty before the first layout.
using PageNumbers = std::map<std::string, int>;

QString escaped(QString title)
{
    static const QRegularExpression special(R"(([\\|\[\]*_]))");
    return title.replace(special, "\\\\1");
}

// The Markdown of the printed manual: its contents, then every page, links with the page they
// point to. Before the pages are laid out a page number of two digits holds their place.
QString papertext(const Edition& edition, const PageNumbers& numbers)
{
    auto number = [&numbers](const std::string& name) {
        const auto at = numbers.find(name);
        return at != numbers.end() ? at->second : 99;
    };
    QString text = "# Contents\n\n| Page | |\n|:---|---:|\n";
    for (std::size_t i = 0; i < edition.order.size(); ++i) {
        const ManualPage& page = *edition.order[i];
        const QString title = edition.startssheet(i) ? "**" + escaped(qs(page.title)) + "**" : escaped(qs(page.title));
        text += QString("| [%1](%2.html) | [%3](%2.html) |\n").arg(title, qs(page.name)).arg(number(page.name));
    }
    for (const ManualPage* page : edition.order) {
        std::string body = page->text;
        const std::vector<ManualLink> links = manuallinks(*page);
        for (auto link = links.rbegin(); link != links.rend(); ++link) {
            // Inside parentheses the page follows after a comma: "(see Allocation, page 23)".
            const bool inparentheses = link->end < body.size() && body[link->end] == ')';
            const std::string where = (inparentheses ? ", page " : " (page ") + std::to_string(number(link->page)) +
                                      (inparentheses ? "" : ")");
            body.replace(link->begin, link->end - link->begin, "[" + link->text + where + "](" + link->page + ".html)");
        }
        text += "\n" + withcontents({page->name, page->title, page->chapter, page->line, body}, {}) + '\n';
    }
    return text;
}

// Letter spacing, however small, keeps the shaper from joining letters into ligatures: on paper
// "flow" must be found by a search and copied as "flow", not as a glyph "ﬂ" + "ow".
QFont papersfont(const QString& family, double points, bool bold = false)
{
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.05);
    return font;
}

// Changes the characters of every fragment of the block: the fragments are found first, since a
// change of format may join them.
template <class Change>
void changefragments(const QTextBlock& block, Change change)
{
    std::vector<QTextFragment> fragments;
    for (auto it = block.begin(); !it.atEnd(); ++it) fragments.push_back(it.fragment());
    for (const QTextFragment& fragment : fragments) {
        QTextCharFormat format = fragment.charFormat();
        if (!change(format)) continue;
        QTextCursor cursor(block);
        cursor.setPosition(fragment.position());
        cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
        cursor.setCharFormat(format);
    }
}

// A heading in bold of the size given, without the relative size the Markdown reader gave it; the
// space above in pixels of a screen, which the layout scales to the writer.
void setheading(const QTextBlock& block, double points, double spaceabove)
{
    changefragments(block, [points](QTextCharFormat& format) {
        format.clearProperty(QTextFormat::FontSizeAdjustment);
        format.setFontPointSize(points);
        format.setFontWeight(QFont::Bold);
        return true;
    });
    QTextBlockFormat format = block.blockFormat();
    format.setTopMargin(spaceabove);
    format.setBottomMargin(spaceabove / 3);
    QTextCursor(block).setBlockFormat(format);
}

void setbreakbefore(const QTextBlock& block)
{
    QTextBlockFormat format = block.blockFormat();
    format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    QTextCursor(block).setBlockFormat(format);
}

// A place in the PDF.
struct Place {
    int page = 0;      // the PDF's page, the title page 0
    double left = 0;   // PDF points from the page's lower left corner
    double top = 0;
};

// The printed manual laid out on pages of one size.
class Booklet {
public:
    Booklet(const QString& file, const QString& title) : m_writer(file)
    {
        m_writer.setPageSize(QPageSize(QPageSize::A4));
        m_writer.setPageMargins(QMarginsF(20, 18, 20, 18), QPageLayout::Millimeter);
        m_writer.setResolution(600);
        m_writer.setTitle(title);
        m_writer.setCreator("KAVLA");
        m_page = m_writer.pageLayout().paintRectPixels(m_writer.resolution());
        m_footer = m_writer.resolution() / 3;
    }

    // Makes the document of the edition and lays it out until the page numbers it quotes are the
    // pages on which it sets them.
    void layout(const Edition& edition)
    {
        for (int pass = 0; pass < 6; ++pass) {
            m_doc = std::make_unique<QTextDocument>();
            m_doc->setMarkdown(papertext(edition, m_numbers));
            style(edition);
            keeptogether();
            PageNumbers numbers;
            for (std::size_t i = 0; i < edition.order.size(); ++i)
                numbers[edition.order[i]->name] = pageof(m_titles[i + 1]) + 2;
            if (numbers == m_numbers) return;
            m_numbers = numbers;
        }
        fail("the page numbers of " + edition.file + " do not settle");
    }

    void print(const Edition& edition)
    {
        QPainter p(&m_writer);
        titlepage(p, edition);
        const double height = m_doc->pageSize().height();
        for (int i = 0; i < m_doc->pageCount(); ++i) {
            m_writer.newPage();
            p.save();
            p.translate(0, -i * height);
            const QRectF page(0, i * height, m_page.width(), height);
            p.setClipRect(page);
            // The layout draws every line that touches the area: a line that starts exactly at
            // the next page's top would be drawn here too, clipped but still in the text. The area
            // is a device pixel smaller at either end.
            QAbstractTextDocumentLayout::PaintContext context;
            context.clip = page.adjusted(0, 1, 0, -1);
            m_doc->documentLayout()->draw(&p, context);
            p.restore();
            p.setFont(papersfont("DejaVu Sans", 8));
            p.setPen(QColor(0x55, 0x55, 0x55));
            const QRectF footer(0, m_page.height() - m_footer, m_page.width(), m_footer);
            p.drawText(footer, Qt::AlignLeft | Qt::AlignBottom, chapterof(edition, i));
            p.drawText(footer, Qt::AlignRight | Qt::AlignBottom, QString("%1 manual - page %2").arg(edition.title).arg(i + 2));
        }
    }

    // Where the contents (index 0) and each page of the edition (1 ...) begin.
    std::vector<Place> places() const
    {
        const QRectF paper = m_writer.pageLayout().fullRect(QPageLayout::Point);
        const QMarginsF margins = m_writer.pageLayout().margins(QPageLayout::Point);
        const double height = m_doc->pageSize().height();
        std::vector<Place> result;
        for (const QTextBlock& title : m_titles) {
            const double y = m_doc->documentLayout()->blockBoundingRect(title).top();
            const int page = pageof(title);
            const double intopage = std::max(0.0, y - page * height);
            result.push_back({page + 1, margins.left(), paper.height() - margins.top() - intopage / point()});
        }
        return result;
    }

private:
    // Fonts, headings, links and tables of the printed manual, and a new sheet for each chapter.
    void style(const Edition& edition)
    {
        QTextDocument& doc = *m_doc;
        m_titles.clear();
        for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
            const int level = block.blockFormat().headingLevel();
            if (level == 1) {
                const std::size_t i = m_titles.size();   // 0 the contents, then the pages in order
                const bool sheet = i == 0 || edition.startssheet(i - 1);
                setheading(block, sheet ? 20 : 15, sheet ? 0 : 22);
                if (sheet && i > 0) setbreakbefore(block);
                m_titles.push_back(block);
            } else if (level > 1) {
                setheading(block, level == 2 ? 12.5 : 11, 12);
            }
            // A link on paper reads as text in a colour of its own.
            changefragments(block, [](QTextCharFormat& format) {
                if (!format.isAnchor()) return false;
                format.setFontUnderline(false);
                format.setForeground(QColor(0x1a, 0x3d, 0x7a));
                return true;
            });
        }
        if (m_titles.size() != edition.order.size() + 1) fail("a page of the manual has more than one title");
        bool contents = true;
        for (QTextFrame* child : doc.rootFrame()->childFrames()) {
            auto* table = qobject_cast<QTextTable*>(child);
            if (table == nullptr) continue;
            QTextTableFormat format = table->format();
            format.setCellPadding(3);
            format.setCellSpacing(0);
            format.setBorder(contents ? 0 : 1);
            format.setBorderCollapse(true);
            format.setHeaderRowCount(1);   // a table that runs on to the next page repeats its heading there
            if (contents) contentstable(*table, edition, format, point());
            contents = false;
            table->setFormat(format);
        }
        // The page size last, and the whole document laid out at once: a large document is
        // otherwise laid out a step at a time, and the blocks not reached yet have no height.
        doc.documentLayout()->setPaintDevice(&m_writer);
        doc.setDefaultFont(papersfont("DejaVu Serif", 10.5));
        QTextFrameFormat frame = doc.rootFrame()->frameFormat();
        frame.setMargin(0);
        doc.rootFrame()->setFrameFormat(frame);
        doc.setPageSize(QSizeF(m_page.width(), m_page.height() - m_footer));
        doc.documentLayout()->documentSize();
    }

    // The contents: one line per page, the pages of a chapter set in under it; no heading row.
    static void contentstable(QTextTable& table, const Edition& edition, QTextTableFormat& format, double point)
    {
        table.removeRows(0, 1);
        format.setHeaderRowCount(0);
        format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        format.setColumnWidthConstraints(
            {QTextLength(QTextLength::PercentageLength, 90), QTextLength(QTextLength::PercentageLength, 10)});
        for (int row = 0; row < table.rows() && row < static_cast<int>(edition.order.size()); ++row) {
            QTextCursor cursor = table.cellAt(row, 0).firstCursorPosition();
            QTextBlockFormat line = cursor.blockFormat();
            if (edition.startssheet(static_cast<std::size_t>(row)))
                line.setTopMargin(row == 0 ? 0 : 5 * point);
            else
                line.setLeftMargin(14 * point);
            cursor.setBlockFormat(line);
        }
    }

    // A block stands on one page, and a heading on the page of what it heads. Qt would draw the
    // lines of a block on one page above the next page's area as well, clipped but still in the
    // text. A block whose lines run over a page's foot, or a heading at the foot of a page whose
    // text begins on the next, moves to the next page: the heading with its block. A table
    // whose cell runs over a page's foot moves as a whole, when it fits on a page: Qt would split
    // the cell's row and draw its lines twice as well. A table whose heading row would stand at
    // a page's foot with fewer than two of its rows moves too: a heading and a row alone say
    // nothing. In order, since each move shifts what follows.
    void keeptogether()
    {
        QTextFrame* root = m_doc->rootFrame();
        for (QTextBlock block = m_doc->begin(); block.isValid(); block = block.next()) {
            const QTextBlock next = block.next();
            const bool heading = block.blockFormat().headingLevel() > 0;
            const bool runsover = pageof(block) != pageof(block, true);
            auto* table = qobject_cast<QTextTable*>(QTextCursor(block).currentFrame());
            const bool headalone =
                table != nullptr && block == table->firstCursorPosition().block() && !headtogether(*table);
            if (!(runsover || headalone || (heading && next.isValid() && pageof(block) != pageof(next)))) continue;
            QTextBlock moves = table != nullptr ? table->firstCursorPosition().block() : block;
            const QTextBlock previous = moves.previous();
            const bool headed =
                previous.isValid() && previous.blockFormat().headingLevel() > 0 && pageof(previous) == pageof(moves);
            if (headed) moves = previous;
            if (table != nullptr) {
                movetable(*table, headed ? moves : QTextBlock(), headalone);
                block = table->lastCursorPosition().block();
                continue;
            }
            if (QTextCursor(moves).currentFrame() != root ||
                moves.blockFormat().pageBreakPolicy() == QTextFormat::PageBreak_AlwaysBefore)
                continue;   // in a frame of its own, or longer than a page
            setbreakbefore(moves);
            m_doc->documentLayout()->documentSize();
        }
    }

    // Whether a table's heading row stands on one page with the two rows under it (with all its
    // rows when it has fewer); a table without a heading row has nothing to keep together.
    bool headtogether(const QTextTable& table) const
    {
        if (table.format().headerRowCount() == 0) return true;
        const int last = std::min(2, table.rows() - 1);
        for (int column = 0; column < table.columns(); ++column)
            if (pageof(table.cellAt(last, column).lastCursorPosition().block(), true) !=
                pageof(table.firstCursorPosition().block()))
                return false;
        return true;
    }

    // The table to the next page, with its heading when it has one, unless it does not fit on a
    // page there either; a table moved for its heading row stays moved when the row stands with
    // the rows under it there.
    void movetable(QTextTable& table, const QTextBlock& heading, bool forheadrow)
    {
        const auto breakbefore = [&](QTextFormat::PageBreakFlags policy) {
            if (heading.isValid()) {
                QTextBlockFormat format = heading.blockFormat();
                format.setPageBreakPolicy(policy);
                QTextCursor(heading).setBlockFormat(format);
            } else {
                QTextTableFormat format = table.format();
                format.setPageBreakPolicy(policy);
                table.setFormat(format);
            }
            m_doc->documentLayout()->documentSize();
        };
        const QTextFormat::PageBreakFlags before =
            heading.isValid() ? heading.blockFormat().pageBreakPolicy() : table.format().pageBreakPolicy();
        if (before == QTextFormat::PageBreak_AlwaysBefore) return;   // longer than a page
        breakbefore(QTextFormat::PageBreak_AlwaysBefore);
        const bool whole =
            pageof(table.firstCursorPosition().block()) == pageof(table.lastCursorPosition().block(), true);
        if (!whole && !(forheadrow && headtogether(table))) breakbefore(before);
    }

    // A point in the writer's pixels. The layout takes the margins of blocks in a table's cells in
    // these; those of the body's blocks in a screen's pixels, which it scales to the writer.
    double point() const { return m_writer.resolution() / 72.0; }

    // The page of the body (from 0) on which the block's first line stands, or its last.
    int pageof(const QTextBlock& block, bool last = false) const
    {
        double y = m_doc->documentLayout()->blockBoundingRect(block).top();
        const QTextLayout* layout = block.layout();
        if (layout != nullptr && layout->lineCount() > 0) {
            const QTextLine line = layout->lineAt(last ? layout->lineCount() - 1 : 0);
            y += last ? line.y() + line.height() - 1 : line.y();
        }
        return static_cast<int>(y / m_doc->pageSize().height());
    }

    // The title of the chapter that the body's page belongs to.
    QString chapterof(const Edition& edition, int page) const
    {
        QString chapter = "Contents";
        for (std::size_t i = 0; i < edition.order.size(); ++i)
            if (edition.startssheet(i) && pageof(m_titles[i + 1]) <= page) chapter = qs(edition.order[i]->title);
        return chapter;
    }

    void titlepage(QPainter& p, const Edition& edition)
    {
        const double unit = point();
        const QRectF area(0, 0, m_page.width(), m_page.height());
        const double side = 120 * unit;
        p.drawImage(QRectF(area.center().x() - side / 2, area.height() * 0.22, side, side), edition.picture);
        const double below = area.height() * 0.22 + side;
        p.setFont(papersfont("DejaVu Sans", 34, true));
        p.drawText(QRectF(0, below + 30 * unit, area.width(), 50 * unit), Qt::AlignHCenter, edition.title);
        p.setFont(papersfont("DejaVu Sans", 15));
        p.drawText(QRectF(0, below + 85 * unit, area.width(), 80 * unit), Qt::AlignHCenter | Qt::TextWordWrap,
                   edition.subtitle);
    }

    QPdfWriter m_writer;
    QRect m_page;
    int m_footer;
    std::unique_ptr<QTextDocument> m_doc;
    std::vector<QTextBlock> m_titles;   // the contents' and each page's title, in order
    PageNumbers m_numbers;
};

// --- the outline and the links inside the PDF

// Qt writes no outline and makes a link only to an address: [text](name.html) becomes a link to
// the file "name.html". An incremental update appended to the file QPdfWriter wrote turns those
// links into links to the page, and adds the outline: the bytes Qt wrote stay as they are, the
// objects that change follow them in new versions, with a cross-reference section of their own.
class PdfUpdate {
public:
    explicit PdfUpdate(const QString& file) : m_file(file), m_bytes(readfile(file))
    {
        const qsizetype start = m_bytes.lastIndexOf("startxref");
        if (start < 0) unexpected("no startxref");
        m_xref = m_bytes.mid(start + 9, 24).trimmed().split('\n').value(0).toLongLong();
        const qsizetype trailer = m_bytes.indexOf("trailer", m_xref);
        if (!m_bytes.mid(m_xref, 4).startsWith("xref") || trailer < 0) unexpected("no cross-reference table");
        const QList<QByteArray> table = m_bytes.mid(m_xref + 4, trailer - m_xref - 4).simplified().split(' ');
        for (qsizetype i = 0; i + 1 < table.size();) {
            const int first = table[i].toInt();
            const int count = table[i + 1].toInt();
            i += 2;
            for (int n = 0; n < count && i + 2 < table.size(); ++n, i += 3)
                if (table.value(i + 2) == "n") m_offsets[first + n] = table[i].toLongLong();
        }
        const QByteArray dictionary = m_bytes.mid(trailer, start - trailer);
        m_size = number(dictionary, "/Size (\\d+)");
        m_root = number(dictionary, "/Root (\\d+) 0 R");
        m_info = number(dictionary, "/Info (\\d+) 0 R");
        for (const int page : refs(value(object(number(object(m_root), "/Pages (\\d+) 0 R")), "/Kids")))
            m_pages.push_back(page);
    }

    struct Entry {
        QString title;
        std::string place;
        std::vector<Entry> children;
    };

    // Names the places, makes every link to "name.html" a link to the place of that name, adds
    // the outline and has a viewer open the document beside it.
    void navigate(const std::map<std::string, Place>& places, const std::vector<Entry>& outline)
    {
        QByteArray names = "<<\n";
        for (const auto& [name, place] : places) {
            if (place.page < 0 || place.page >= static_cast<int>(m_pages.size())) unexpected("a place on no page");
            names += "/" + QByteArray::fromStdString(name) +
                     QString(" [%1 0 R /XYZ %2 %3 null]\n")
                         .arg(m_pages[static_cast<std::size_t>(place.page)])
                         .arg(place.left, 0, 'f', 2)
                         .arg(place.top, 0, 'f', 2)
                         .toLatin1();
        }
        const int dests = m_size++;
        write(dests, names + ">>");
        linkpages(places);
        const int root = m_size++;
        const auto [first, last] = outlineitems(outline, root);
        write(root, QString("<<\n/Type /Outlines\n/First %1 0 R\n/Last %2 0 R\n/Count %3\n>>")
                        .arg(first).arg(last).arg(outline.size()).toLatin1());
        QByteArray catalog = object(m_root).trimmed();
        if (!catalog.endsWith(">>")) unexpected("a catalog that is no dictionary");
        catalog.chop(2);
        write(m_root, catalog + QString("/Dests %1 0 R\n/Outlines %2 0 R\n/PageMode /UseOutlines\n>>")
                                    .arg(dests).arg(root).toLatin1());
        save();
    }

private:
    void linkpages(const std::map<std::string, Place>& places)
    {
        static const QRegularExpression uri(R"(/URI \(([a-z0-9]+)\.html\))");
        for (const int page : m_pages) {
            const QByteArray annots = object(page);
            if (!annots.contains("/Annots")) continue;
            const int list = number(annots, "/Annots (\\d+) 0 R");   // Qt keeps the list apart
            for (const int annot : refs(object(list))) {
                const QByteArray body = object(annot);
                const QRegularExpressionMatch m = uri.match(QString::fromLatin1(body));
                if (!m.hasMatch()) continue;
                if (!places.contains(m.captured(1).toStdString()))
                    fail(m_file + " links to \"" + m.captured(1) + ".html\", no page of the manual");
                write(annot, "<<\n/Type /Annot\n/Subtype /Link\n" + value(body, "/Rect") + "\n/Border [0 0 0]\n/Dest /" +
                                 m.captured(1).toLatin1() + "\n>>");
            }
        }
    }

    // Appends the new versions and their cross-reference section.
    void save()
    {
        QByteArray tail = m_bytes.endsWith('\n') ? QByteArray() : QByteArray("\n");
        std::map<int, qsizetype> offsets;
        for (const auto& [n, body] : m_written) {
            offsets[n] = m_bytes.size() + tail.size();
            tail += QByteArray::number(n) + " 0 obj\n" + body + "\nendobj\n";
        }
        const qsizetype xref = m_bytes.size() + tail.size();
        tail += "xref\n";
        for (auto it = offsets.begin(); it != offsets.end();) {
            auto end = it;
            int count = 0;
            while (end != offsets.end() && end->first == it->first + count) ++end, ++count;
            tail += QByteArray::number(it->first) + ' ' + QByteArray::number(count) + '\n';
            for (; it != end; ++it) tail += QString("%1 00000 n \n").arg(it->second, 10, 10, QChar('0')).toLatin1();
        }
        tail += QString("trailer\n<<\n/Size %1\n/Root %2 0 R\n/Info %3 0 R\n/Prev %4\n>>\nstartxref\n%5\n%%EOF\n")
                    .arg(m_size).arg(m_root).arg(m_info).arg(m_xref).arg(xref).toLatin1();
        writefile(m_file, tail, QIODevice::Append);
    }

    [[noreturn]] void unexpected(const char* what) const
    {
        fail(m_file + ": not the PDF this program expects from Qt: " + what);
    }

    QByteArray object(int n) const
    {
        if (const auto at = m_written.find(n); at != m_written.end()) return at->second;
        const auto at = m_offsets.find(n);
        if (at == m_offsets.end()) unexpected("an object missing");
        const qsizetype begin = m_bytes.indexOf(" obj", at->second);
        const qsizetype end = m_bytes.indexOf("endobj", begin);
        if (begin < 0 || end < 0) unexpected("an object without end");
        return m_bytes.mid(begin + 4, end - begin - 4);
    }

    int number(const QByteArray& text, const char* pattern) const
    {
        const QRegularExpressionMatch m = QRegularExpression(pattern).match(QString::fromLatin1(text));
        if (!m.hasMatch()) unexpected(pattern);
        return m.captured(1).toInt();
    }

    // The value of a key whose value is an array: "/Rect [1 2 3 4]".
    QByteArray value(const QByteArray& text, const char* key) const
    {
        const qsizetype at = text.indexOf(key);
        const qsizetype open = text.indexOf('[', at);
        const qsizetype close = text.indexOf(']', open);
        if (at < 0 || open < 0 || close < 0) unexpected(key);
        return text.mid(at, close + 1 - at);
    }

    static std::vector<int> refs(const QByteArray& text)
    {
        static const QRegularExpression ref(R"((\d+) 0 R)");
        std::vector<int> result;
        for (auto it = ref.globalMatch(QString::fromLatin1(text)); it.hasNext();) result.push_back(it.next().captured(1).toInt());
        return result;
    }

    // A title as a PDF text string in UTF-16, which holds every character.
    static QByteArray pdftext(const QString& text)
    {
        QByteArray hex = "<FEFF";
        for (const QChar c : text) hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
        return hex + '>';
    }

    // Writes the entries under the parent, each closed over its own entries; returns the first's
    // and the last's object.
    std::pair<int, int> outlineitems(const std::vector<Entry>& entries, int parent)
    {
        std::vector<int> numbers;
        for (std::size_t i = 0; i < entries.size(); ++i) numbers.push_back(m_size++);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const Entry& entry = entries[i];
            QByteArray item = "<<\n/Title " + pdftext(entry.title) + "\n/Parent " + QByteArray::number(parent) + " 0 R\n";
            if (i > 0) item += "/Prev " + QByteArray::number(numbers[i - 1]) + " 0 R\n";
            if (i + 1 < entries.size()) item += "/Next " + QByteArray::number(numbers[i + 1]) + " 0 R\n";
            if (!entry.children.empty()) {
                const auto [first, last] = outlineitems(entry.children, numbers[i]);
                item += QString("/First %1 0 R\n/Last %2 0 R\n/Count -%3\n").arg(first).arg(last).arg(entry.children.size()).toLatin1();
            }
            write(numbers[i], item + "/Dest /" + QByteArray::fromStdString(entry.place) + "\n>>");
        }
        return {numbers.front(), numbers.back()};
    }

    void write(int n, const QByteArray& body) { m_written[n] = body; }

    QString m_file;
    QByteArray m_bytes;
    qsizetype m_xref = 0;
    std::map<int, qsizetype> m_offsets;
    int m_size = 0;
    int m_root = 0;
    int m_info = 0;
    std::vector<int> m_pages;
    std::map<int, QByteArray> m_written;
};

void writepdf(const Edition& edition)
{
    std::vector<Place> starts;
    {
        Booklet booklet(edition.file, edition.title);
        booklet.layout(edition);
        booklet.print(edition);
        starts = booklet.places();
    }   // the writer closes the file
    // The places bear the pages' names; the list of contents a name no page can have.
    std::map<std::string, Place> places{{"contents-list", starts[0]}};
    std::vector<PdfUpdate::Entry> outline{{"Contents", "contents-list", {}}};
    for (std::size_t i = 0; i < edition.order.size(); ++i) {
        const ManualPage& page = *edition.order[i];
        places[page.name] = starts[i + 1];
        PdfUpdate::Entry entry{qs(page.title), page.name, {}};
        if (edition.startssheet(i))
            outline.push_back(entry);
        else
            outline.back().children.push_back(entry);
    }
    PdfUpdate(edition.file).navigate(places, outline);
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    if (argc != 5) fail("usage: makemanual <manual.md> <program picture.png> <client picture.png> <program folder>");
    const QString source = QString::fromLocal8Bit(argv[1]);
    const ManualSource manual = readmanual(readfile(source).toStdString());
    for (const ManualFault& fault : manual.faults) std::fprintf(stderr, "%s:%d: %s\n", argv[1], fault.line, fault.what.c_str());
    if (!manual.faults.empty()) fail("the manual's source cannot be read as pages");
    const std::vector<ManualPage>& pages = manual.pages;
    const QImage program(QString::fromLocal8Bit(argv[2]));
    const QImage client(QString::fromLocal8Bit(argv[3]));
    if (program.isNull() || client.isNull()) fail("cannot read the pictures of the title pages");
    const QDir folder(QString::fromLocal8Bit(argv[4]));
    writehelppages(pages, folder.filePath("help"));

    Edition kavla{folder.filePath("KAVLA.pdf"), "KAVLA", "Life cycle assessment by the matrix method\nManual", program, {}};
    for (const ManualPage& page : pages) kavla.order.push_back(&page);
    writepdf(kavla);
    // The client edition's own page comes first in its manual.
    Edition grebe{folder.filePath("GREBE.pdf"), "GREBE", "The client edition of KAVLA\nManual", client, {}};
    for (const ManualPage& page : pages)
        if (page.name == "clientedition") grebe.order.push_back(&page);
    for (const ManualPage& page : pages)
        if (page.name != "clientedition") grebe.order.push_back(&page);
    writepdf(grebe);
    // The client panel's "Read manual" asks for the same document by the client's own name.
    const QString instructions = folder.filePath("Instructie GREBE.pdf");
    QFile::remove(instructions);
    if (!QFile::copy(grebe.file, instructions)) fail("cannot write " + instructions);
    return 0;
}
