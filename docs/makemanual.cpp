// docs/makemanual.cpp: makes the manual's files beside the program from its one source,
// docs/manual.md, when the program is built:
//
//     makemanual <manual.md> <program picture.png> <program folder>
//
// writes KAVLA.pdf, GREBE.pdf and "Instructie GREBE.pdf" (the client edition's, titled for it),
// and help/<page>.html, one file per page, which F1 and "Help topics" open.
//
// The source is Markdown. A line "<!-- page: name -->" starts the page "name", whose first line
// is its "# Title"; the text before the first page is a note for writers and is not shown. A
// link to another page is written [text](name.html); in the PDF it becomes the bare text. The
// line "<!-- contents -->" is replaced by the list of all pages on screen, and by nothing on paper,
// which has its contents with page numbers in front.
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
#include <QAbstractTextDocumentLayout>

#include <cstdio>
#include <vector>

namespace {

struct Page {
    QString name;
    QString title;
    QString text;   // Markdown, the title line included
};

[[noreturn]] void fail(const QString& message)
{
    std::fprintf(stderr, "makemanual: %s\n", qPrintable(message));
    std::exit(1);
}

std::vector<Page> readpages(const QString& file)
{
    QFile source(file);
    if (!source.open(QIODevice::ReadOnly)) fail("cannot read " + file);
    const QStringList lines = QString::fromUtf8(source.readAll()).split('\n');
    static const QRegularExpression start(R"(^<!-- page: ([a-z0-9]+) -->\s*$)");
    std::vector<Page> pages;
    for (const QString& line : lines) {
        if (const QRegularExpressionMatch m = start.match(line); m.hasMatch()) {
            pages.push_back({m.captured(1), {}, {}});
            continue;
        }
        if (pages.empty()) continue;
        Page& page = pages.back();
        if (page.title.isEmpty() && line.startsWith("# ")) page.title = line.mid(2).trimmed();
        page.text += line + '\n';
    }
    for (const Page& page : pages)
        if (page.title.isEmpty()) fail("page " + page.name + " has no title");
    return pages;
}

QString contentslist(const std::vector<Page>& pages)
{
    QString list = "## The pages of the manual\n\n";
    for (const Page& page : pages)
        if (page.name != "contents") list += QString("- [%1](%2.html)\n").arg(page.title, page.name);
    return list;
}

QString withcontents(const Page& page, const QString& contents)
{
    QString text = page.text;
    return text.replace("<!-- contents -->", contents);
}

// --- the help pages

void writefile(const QString& file, const QByteArray& bytes)
{
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
        fail("cannot write " + file);
}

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

void writehelppages(const std::vector<Page>& pages, const QString& folder)
{
    QDir(folder).removeRecursively();
    if (!QDir().mkpath(folder)) fail("cannot make " + folder);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const Page& page = pages[i];
        QString nav = "[Contents](contents.html)";
        if (i > 0) nav += QString(" | Back: [%1](%2.html)").arg(pages[i - 1].title, pages[i - 1].name);
        if (i + 1 < pages.size()) nav += QString(" | Next: [%1](%2.html)").arg(pages[i + 1].title, pages[i + 1].name);
        QTextDocument doc;
        doc.setMarkdown(withcontents(page, contentslist(pages)) + "\n---\n\n" + nav + '\n');
        doc.setMetaInformation(QTextDocument::DocumentTitle, "KAVLA manual - " + page.title);
        writefile(folder + '/' + page.name + ".html", readable(doc.toHtml()).toUtf8());
    }
}

// --- the PDF

// Links to other pages are the bare text on paper.
QString paper(QString text)
{
    static const QRegularExpression link(R"(\[([^\]]+)\]\([a-z0-9]+\.html\))");
    return text.replace(link, "\\1");
}

QString bodytext(const std::vector<Page>& pages, const std::vector<int>& pagenumbers)
{
    QString toc = "# Contents\n\n| Chapter | Page |\n|:---|---:|\n";
    for (std::size_t i = 0; i < pages.size(); ++i)
        toc += QString("| %1 | %2 |\n").arg(pages[i].title).arg(i < pagenumbers.size() ? pagenumbers[i] : 0);
    QString text = toc + '\n';
    // On paper the contents come first, with page numbers.
    for (const Page& page : pages) text += paper(withcontents(page, {})) + '\n';
    return text;
}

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

    // Lays the body out on the pages after the title page; each chapter starts on a new page.
    // Returns the page number of each chapter's title, in order.
    std::vector<int> layout(QTextDocument& doc)
    {
        std::vector<QTextBlock> chapters;
        for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
            if (block.blockFormat().headingLevel() != 1) continue;
            if (block != doc.begin()) {
                QTextBlockFormat format = block.blockFormat();
                format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
                QTextCursor(block).setBlockFormat(format);
            }
            chapters.push_back(block);
        }
        // Tables get room in their cells, the contents the width of the page (lengths here are
        // screen pixels, which the layout scales to the writer).
        bool first = true;
        for (QTextFrame* child : doc.rootFrame()->childFrames()) {
            auto* table = qobject_cast<QTextTable*>(child);
            if (table == nullptr) continue;
            QTextTableFormat format = table->format();
            format.setCellPadding(3);
            format.setCellSpacing(0);
            format.setBorder(1);
            format.setBorderCollapse(true);
            if (first) {
                format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
                format.setColumnWidthConstraints({QTextLength(QTextLength::PercentageLength, 88),
                                                  QTextLength(QTextLength::PercentageLength, 12)});
            }
            first = false;
            table->setFormat(format);
        }
        // The page size last, and the whole document laid out at once: a large document is
        // otherwise laid out a step at a time, and the blocks not reached yet have no height.
        doc.documentLayout()->setPaintDevice(&m_writer);
        QFont font("DejaVu Serif");
        font.setPointSizeF(10.5);
        doc.setDefaultFont(font);
        QTextFrameFormat frame = doc.rootFrame()->frameFormat();
        frame.setMargin(0);
        doc.rootFrame()->setFrameFormat(frame);
        doc.setPageSize(QSizeF(m_page.width(), m_page.height() - m_footer));
        doc.documentLayout()->documentSize();
        std::vector<int> numbers;
        const double height = doc.pageSize().height();
        for (std::size_t i = 1; i < chapters.size(); ++i) {   // the contents itself is not listed
            const double top = doc.documentLayout()->blockBoundingRect(chapters[i]).top();
            numbers.push_back(static_cast<int>(top / height) + 2);
        }
        return numbers;
    }

    void print(QTextDocument& doc, const QString& title, const QString& subtitle, const QImage& picture)
    {
        QPainter p(&m_writer);
        titlepage(p, title, subtitle, picture);
        const double height = doc.pageSize().height();
        for (int i = 0; i < doc.pageCount(); ++i) {
            m_writer.newPage();
            p.save();
            p.translate(0, -i * height);
            // A block that starts on the next page would be drawn here too, without the clip.
            const QRectF page(0, i * height, m_page.width(), height);
            p.setClipRect(page);
            QAbstractTextDocumentLayout::PaintContext context;
            context.clip = page;
            doc.documentLayout()->draw(&p, context);
            p.restore();
            QFont font("DejaVu Sans");
            font.setPointSizeF(8);
            p.setFont(font);
            p.setPen(QColor(0x55, 0x55, 0x55));
            p.drawText(QRectF(0, m_page.height() - m_footer, m_page.width(), m_footer),
                       Qt::AlignRight | Qt::AlignBottom, QString("%1 manual - page %2").arg(title).arg(i + 2));
        }
    }

private:
    void titlepage(QPainter& p, const QString& title, const QString& subtitle, const QImage& picture)
    {
        const double unit = m_writer.resolution() / 72.0;   // one point
        const QRectF area(0, 0, m_page.width(), m_page.height());
        const double side = 120 * unit;
        p.drawImage(QRectF(area.center().x() - side / 2, area.height() * 0.22, side, side), picture);
        QFont font("DejaVu Sans");
        font.setBold(true);
        font.setPointSizeF(34);
        p.setFont(font);
        const double below = area.height() * 0.22 + side;
        p.drawText(QRectF(0, below + 30 * unit, area.width(), 50 * unit), Qt::AlignHCenter, title);
        font.setBold(false);
        font.setPointSizeF(15);
        p.setFont(font);
        p.drawText(QRectF(0, below + 85 * unit, area.width(), 80 * unit),
                   Qt::AlignHCenter | Qt::TextWordWrap, subtitle);
    }

    QPdfWriter m_writer;
    QRect m_page;
    int m_footer;
};

void writepdf(const std::vector<Page>& pages, const QString& file, const QString& title, const QString& subtitle,
              const QImage& picture)
{
    std::vector<int> numbers;
    {   // The first pass finds where the chapters fall; the contents has as many lines either way.
        Booklet draft(QDir::temp().filePath("kavla-manual-draft.pdf"), title);
        QTextDocument doc;
        doc.setMarkdown(bodytext(pages, {}));
        numbers = draft.layout(doc);
    }
    QFile::remove(QDir::temp().filePath("kavla-manual-draft.pdf"));
    Booklet booklet(file, title);
    QTextDocument doc;
    doc.setMarkdown(bodytext(pages, numbers));
    booklet.layout(doc);
    booklet.print(doc, title, subtitle, picture);
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    if (argc != 4) fail("usage: makemanual <manual.md> <program picture.png> <program folder>");
    const std::vector<Page> pages = readpages(QString::fromLocal8Bit(argv[1]));
    if (pages.empty() || pages.front().name != "contents") fail("the first page must be the contents");
    const QImage picture(QString::fromLocal8Bit(argv[2]));
    if (picture.isNull()) fail("cannot read the program's picture");
    const QDir folder(QString::fromLocal8Bit(argv[3]));
    writehelppages(pages, folder.filePath("help"));
    writepdf(pages, folder.filePath("KAVLA.pdf"), "KAVLA", "Life cycle assessment by the matrix method\nManual",
             picture);
    writepdf(pages, folder.filePath("GREBE.pdf"), "GREBE", "The client edition of KAVLA\nManual", picture);
    // The client panel's "Read manual" asks for the same document by the client's own name.
    const QString instructions = folder.filePath("Instructie GREBE.pdf");
    QFile::remove(instructions);
    if (!QFile::copy(folder.filePath("GREBE.pdf"), instructions)) fail("cannot write " + instructions);
    return 0;
}
