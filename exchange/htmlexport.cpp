/*
 * Writes the open project as hypertext, either as one data page or as a frameset with a contents
 * page and a data page. ExportHypertextData() derives the file names, opens a temporary file per
 * page and hands each page writer a sink that takes one line at a time; the files get their final
 * names only when all pages are complete. Contents and data page walk the same table of lists,
 * which is what makes their links and anchors agree. Within the data page DataPage writes a
 * section per list and an entry per item, whose connections are read from the rows or columns of
 * the project's matrices.
 */
#include "exchange/htmlexport.h"

#include "model/allocationdata.h"
#include "model/categories.h"
#include "model/costs.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/processes.h"
#include "model/projectdata.h"
#include "numerics/errors.h"
#include "toolkit/atomicfile.h"
#include "toolkit/globals.h"
#include "toolkit/numtext.h"
#include "toolkit/outputformats.h"
#include "toolkit/progress.h"
#include "toolkit/scoped.h"
#include "toolkit/uiservices.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

HypertextFiles hypertextfiles(const std::string& filename)
{
    // The extension goes by the path's rules, not by a count of characters: a short name keeps
    // its folder, and a name without ".html" keeps all of itself.
    const fs::path typed(filename);
    // For "out/Data.html" the base is "out/Data", which gives "out/Data_index.html" and
    // "out/Data_data.html"; the main file keeps the name exactly as typed.
    fs::path base = typed;
    base.replace_extension();
    HypertextFiles files;
    files.main = filename;
    files.contents = base.string() + "_index.html";
    files.data = base.string() + "_data.html";
    // The name without its folder, here "Data": the pages refer to each other relative to where
    // they lie, so the three files can be moved together to another folder.
    files.link = base.filename().string();
    return files;
}

namespace {

// Every page names its character set: a browser left to guess reads the names' UTF-8 as
// another set ("μ" as two odd characters).
const char* const charsetline = R"(<meta http-equiv="Content-Type" content="text/html; charset=utf-8">)";

}  // namespace

void writeframesetpage(const std::string& link, const LineSink& line)
{
    const std::string base = htmlescape(link);
    line("<html>");
    line("<head>");
    line(charsetline);
    line("<title>" + htmlescape(projectdata->project.name) + "</title>");
    line("</head>");
    // The contents frame is 200 pixels wide and the data frame takes the rest.
    line(R"(<frameset border="0" frameborder="1" framespacing="0" cols="200,*">)");
    line(R"(<frame marginheight="0" marginwidth="4" scrolling="no" noresize src=")" + base +
         R"(_index.html" name="index">)");
    // The links of the contents page name "data" as their target. Renaming the frame here alone
    // would make them open outside the frameset.
    line(R"(<frame marginheight="0" marginwidth="4" noresize src=")" + base + R"(_data.html" name="data">)");
    line("</frameset>");
    line("</html>");
}

namespace {

// A list as the pages show it: its count, and of item j its label, its display name (the
// heading of its own entry) and the name it is linked by from the entries of other items.
struct ItemTexts {
    // Functions rather than stored values: each call reads the project's list as it is then, so
    // the tables below stay right when items are added or removed. Items are numbered from 1 to
    // count().
    std::int32_t (*count)();
    std::string (*label)(std::int32_t j);
    std::string (*display)(std::int32_t j);
    std::string (*name)(std::int32_t j);
};

// The template takes the global list pointer by reference and follows it at each call, so a list
// object replaced later is found as well.
template <auto& list> std::string labelof(std::int32_t j) { return list->getlabel(j); }
template <auto& list> std::string displayof(std::int32_t j) { return list->getdisplayname(j); }
template <auto& list> std::string nameof(std::int32_t j) { return list->getname(j); }
template <auto& list> std::string fullnameof(std::int32_t j) { return list->getfullname(j); }
template <auto& list> std::int32_t countof() { return list->count; }

// Alternatives and families are linked by their names, the others by their full names.
template <auto& list, bool fullname>
ItemTexts textsof()
{
    // The branch not taken is never instantiated, so a list used with fullname false needs no
    // getfullname().
    if constexpr (fullname) return {countof<list>, labelof<list>, displayof<list>, fullnameof<list>};
    else return {countof<list>, labelof<list>, displayof<list>, nameof<list>};
}

// These hold only addresses of functions, so setting them up at program start touches no list of a
// project that is not there yet.
const ItemTexts alternativetexts = textsof<alternatives, false>();
const ItemTexts processtexts = textsof<processes, true>();
const ItemTexts categorytexts = textsof<categories, true>();
const ItemTexts familytexts = textsof<families, false>();
const ItemTexts totaltexts = textsof<totals, true>();
const ItemTexts industrytexts = textsof<industries, true>();
const ItemTexts economictexts = textsof<economicflows, true>();
const ItemTexts environmentaltexts = textsof<environmentalflows, true>();

// The lists of the project in the order of the pages: the anchor letter, the title, the
// message while its section is written, and the list.
struct ListSpec {
    // Besides naming the anchor, the letter selects the case in metalines() and connections().
    // Environmental flows, 'E', take the default branch in both, so a new list needs its own case
    // there or it would be written as a flow.
    char letter;
    const char* title;
    const char* message;
    const ItemTexts* texts;
};

const std::vector<ListSpec>& liststable()
{
    static const std::vector<ListSpec> lists{
        {'A', "Alternatives", "Writing alternatives", &alternativetexts},
        {'P', "Processes", "Writing processes", &processtexts},
        {'C', "Categories", "Writing categories", &categorytexts},
        {'F', "Families", "Writing families", &familytexts},
        {'T', "Totals", "Writing totals", &totaltexts},
        {'I', "Industries", "Writing industries", &industrytexts},
        {'G', "Economic flows", "Writing economic flows", &economictexts},
        {'E', "Environmental flows", "Writing environmental flows", &environmentaltexts},
    };
    return lists;
}

// Gives "[P]" for processes. Item labels carry a number, as in "[P3]", so the anchor of a section
// and those of its items stay distinct on the one page.
std::string anchor(char letter) { return std::string("[") + letter + "]"; }

}  // namespace

void writecontentspage(const std::string& link, const LineSink& line)
{
    const std::string base = htmlescape(link);
    for (const char* text : {"<html>", "<head>", charsetline, "</head>", "<body>", "<h1>Contents</h1>"}) line(text);
    // "Project" is the anchor writedatapage() puts on its first heading; the two texts have to
    // match.
    line("<a href=\"" + base + R"(_data.html#Project" target="data">Project</a><br>)");
    for (const ListSpec& list : liststable()) {
        const std::int32_t n = list.texts->count();
        // writedatapage() leaves out empty lists by the same test. If only one of them did, the
        // contents would lead to a section that is not there.
        if (n == 0) continue;
        const std::string name = anchor(list.letter);
        // With 12 processes and the link name "Data" the entry leads to "Data_data.html#[P]" and
        // reads "[P] Processes (12)".
        line("<a href=\"" + base + "_data.html#" + name + "\" target=\"data\">" + name + " " + list.title + "</a> (" +
             std::to_string(n) + ")<br>");
    }
    line("</body>");
    line("</html>");
}

namespace {

// Which entries a sub-section lists: inflows (below zero, shown negated), outflows (above
// zero, as stored) or every entry that is not zero (as stored).
enum class Flow : std::uint8_t { in, out, any };

// One connected list of a sub-section: the entries of the item's column (or row) of a matrix
// that belong to the items of the connected list, with the unit text of entry j.
struct Connection {
    const Tnummatrix* matrix;
    bool column;   // the item's entries are its column; else its row
    // Also the limit for the entries: a matrix index above this list's count is passed over.
    const ItemTexts* target;
    // Asked only when quantities are written, and only for entries that are listed.
    std::function<std::string(std::int32_t j)> unit;
};

class DataPage {
public:
    DataPage(const HypertextOptions& options, const LineSink& line) : m_options(options), m_line(line) {}

    void section(const ListSpec& list);

private:
    void item(const ListSpec& list, std::int32_t i);
    void metalines(char letter, std::int32_t i);
    void connections(char letter, std::int32_t i);
    void allocation(std::int32_t i);
    // The key is a fixed text of this code and goes out as it is; the value comes from the project
    // and is escaped. An empty value still gets its line.
    void meta(const char* key, const std::string& text) { m_line(key + htmlescape(text) + "<br>"); }
    // The heading, then the entries of every connection that pass.
    void subsection(const char* heading, Flow flow, std::initializer_list<Connection> parts);
    // The in-heading with the inflows of the parts, then the out-heading with their outflows.
    void inout(const char* inheading, const char* outheading, std::initializer_list<Connection> parts);
    void entries(const Connection& part, Flow flow);
    void link(const ItemTexts& target, std::int32_t j, const std::string& quantity);

    // Both are references, so the options and the sink have to outlive the page object.
    const HypertextOptions& m_options;
    const LineSink& m_line;
    // entries() takes its row or column number from here, so item() has to set it before any
    // connection is written.
    std::int32_t m_item = 0;   // the item being written
};

void DataPage::section(const ListSpec& list)
{
    // The section heading carries the anchor the contents page links to, and the count stands
    // there again in brackets.
    const std::int32_t n = list.texts->count();
    m_line("<h1><a name=\"" + anchor(list.letter) + "\">" + anchor(list.letter) + " " + list.title + " (" +
           std::to_string(n) + ")</a></h1>");
    for (std::int32_t i = 1; i <= n; ++i) item(list, i);
}

void DataPage::item(const ListSpec& list, std::int32_t i)
{
    m_item = i;
    // The anchor is the escaped label, the same text link() puts behind the "#". Both have to be
    // formed alike, or the jumps between items would lead nowhere.
    m_line("<h2><a name=\"" + htmlescape(list.texts->label(i)) + "\">" + htmlescape(list.texts->display(i)) +
           "</a></h2>");
    if (m_options.withmetainformation) metalines(list.letter, i);
    connections(list.letter, i);
    if (list.letter == 'P') allocation(i);
    m_line("<hr>");
}

void DataPage::metalines(char letter, std::int32_t i)
{
    // The record types differ but share the members date and author, so one generic function
    // serves them. The two kinds of flow show neither and do not call it.
    const auto dated = [this](const auto& record) {
        meta("date = ", record.date);
        meta("author = ", record.author);
    };
    switch (letter) {
    case 'A': {
        const Talternative& a = alternatives->item(i);
        meta("description = ", a.description);
        meta("code = ", a.code);
        dated(a);
        break;
    }
    case 'P': {
        const Tprocess& p = processes->item(i);
        meta("description = ", p.description);
        meta("code = ", p.code);
        meta("EIID = ", std::to_string(p.sourceid.number));
        dated(p);
        break;
    }
    case 'C': {
        const Tcategory& c = categories->item(i);
        meta("description = ", c.description);
        meta("code = ", c.code);
        // A category keeps this number in the record itself, while processes and flows keep it
        // inside sourceid.
        meta("EIID = ", std::to_string(c.number));
        dated(c);
        break;
    }
    case 'F': {
        const Tfamily& f = families->item(i);
        meta("description = ", f.description);
        dated(f);
        break;
    }
    case 'T': {
        const Ttotal& t = totals->item(i);
        meta("description = ", t.description);
        dated(t);
        break;
    }
    case 'I': {
        const Tindustry& x = industries->item(i);
        meta("description = ", x.description);
        meta("code = ", x.code);
        dated(x);
        break;
    }
    case 'G': {
        const Teconomicflow& g = economicflows->item(i);
        meta("code = ", g.code);
        meta("EIID = ", std::to_string(g.sourceid.number));
        break;
    }
    default: {
        const Tenvironmentalflow& e = environmentalflows->item(i);
        meta("code = ", e.code);
        meta("EIID = ", std::to_string(e.sourceid.number));
        break;
    }
    }
}

void DataPage::connections(char letter, std::int32_t i)
{
    const Talternativedata& alt = *alternativedata;
    const Tprocessdata& pro = *processdata;
    const Tindustrydata& ind = *industrydata;
    const Tcategorydata& cat = *categorydata;
    const Ttotaldata& tot = *totaldata;
    // The matrices count rows and columns without sign, the lists with sign; i is at least 1 here,
    // so the conversion loses nothing.
    const auto item = static_cast<std::uint32_t>(i);
    switch (letter) {
    case 'A': {
        const auto flowunit = [](std::int32_t j) { return economicflows->getunitname(j); };
        const auto industryunit = [](std::int32_t k) { return industries->getunitname(k); };
        // Both matrices are read by column, the column being the alternative. inout() writes the
        // inflows of both, economic flows before industries, and only then the outflows of both.
        inout("<h3>Economic inflows</h3>", "<h3>Economic outflows</h3>",
              {{&alt.fmatrix, true, &economictexts, flowunit}, {&alt.ymatrix, true, &industrytexts, industryunit}});
        break;
    }
    case 'P': {
        const auto flowunit = [&pro, i](std::int32_t j) { return getflowunittext(pro, j, i); };
        const auto industryunit = [&pro, i](std::int32_t k) { return getindustryunittext(pro, k, i); };
        const auto interventionunit = [&pro, i](std::int32_t j) { return getinterventionunittext(pro, j, i); };
        // In these matrices the flow is the row and the process the column. An entry in row 7,
        // column 3 of tmatrix is listed under process 3 as a link to flow 7, and in case 'G' under
        // flow 7 as a link to process 3.
        inout("<h3>Economic inflows</h3>", "<h3>Economic outflows</h3>",
              {{&pro.tmatrix, true, &economictexts, flowunit}, {&pro.hmatrix, true, &industrytexts, industryunit}});
        inout("<h3>Environmental inflows</h3>", "<h3>Environmental outflows</h3>",
              {{&pro.imatrix, true, &environmentaltexts, interventionunit}});
        break;
    }
    case 'C': {
        const auto factorunit = [&cat, i](std::int32_t j) { return getfactorunittext(cat, i, j); };
        // cmatrix lies the other way round: the category is its row and the environmental flows
        // its columns, hence the false in the connection.
        inout("<h3>Environmental inflows</h3>", "<h3>Environmental outflows</h3>",
              {{&cat.cmatrix, false, &environmentaltexts, factorunit}});
        m_line("<h3>Families</h3>");
        const Tbooleanmatrix& select = familydata->categoryselect;
        // categoryselect has a row per family and a column per category. It may be smaller than
        // the list of categories, and a column beyond its used part must not be visited; such a
        // category simply lists no families.
        if (item <= select.usedcolumns)
            select.forEachInColumn(item, [&](std::uint32_t l, std::uint32_t, bool on) {
                // A stored entry can be off, and a row can lie beyond the last family; neither
                // gives a link. The empty last argument means that no quantity follows the name.
                if (on && l <= static_cast<std::uint32_t>(families->count))
                    link(familytexts, static_cast<std::int32_t>(l), {});
            });
        break;
    }
    case 'F': {
        m_line("<h3>Categories</h3>");
        const Tbooleanmatrix& select = familydata->categoryselect;
        // The same matrix read along the family's row, so each family named under a category names
        // that category in turn.
        if (item <= select.usedrows)
            select.forEachInRow(item, [&](std::uint32_t, std::uint32_t c, bool on) {
                if (on && c <= static_cast<std::uint32_t>(categories->count))
                    link(categorytexts, static_cast<std::int32_t>(c), {});
            });
        break;
    }
    case 'T': {
        const auto flowunit = [](std::int32_t j) { return environmentalflows->getunitname(j); };
        inout("<h3>Environmental inflows</h3>", "<h3>Environmental outflows</h3>",
              {{&tot.totmatrix, true, &environmentaltexts, flowunit}});
        break;
    }
    case 'I': {
        const auto flowunit = [&ind, i](std::int32_t j) { return getflowunittext(ind, j, i); };
        const auto industryunit = [&ind, i](std::int32_t k) { return getindustryunittext(ind, k, i); };
        const auto interventionunit = [&ind, i](std::int32_t j) { return getinterventionunittext(ind, j, i); };
        // The two matrices change places against processdata: here hmatrix holds the economic
        // flows and tmatrix the industries, while for processes tmatrix holds the flows and
        // hmatrix the industries. The connection has a name because the inflows and the outflows
        // both use it.
        const Connection economic{&ind.hmatrix, true, &economictexts, flowunit};
        // An industry's entries in the industry table keep their sign and stand with its inflows.
        subsection("<h3>Economic inflows</h3>", Flow::in, {economic});
        entries({&ind.tmatrix, true, &industrytexts, industryunit}, Flow::any);
        subsection("<h3>Economic outflows</h3>", Flow::out, {economic});
        inout("<h3>Environmental inflows</h3>", "<h3>Environmental outflows</h3>",
              {{&ind.imatrix, true, &environmentaltexts, interventionunit}});
        break;
    }
    case 'G': {
        // All entries share the unit of the flow being written, so the index of the entry is
        // ignored.
        const auto flowunit = [i](std::int32_t) { return economicflows->getunitname(i); };
        // The item is the flow now and the entry the process, so the arguments stand the other way
        // round than in case 'P': first the flow, then the process.
        const auto processunit = [&pro, i](std::int32_t j) { return getflowunittext(pro, i, j); };
        const auto industryunit = [&ind, i](std::int32_t j) { return getflowunittext(ind, i, j); };
        inout("<h3>Economic inflow for alternative</h3>", "<h3>Economic outflow for alternative</h3>",
              {{&alt.fmatrix, false, &alternativetexts, flowunit}});
        inout("<h3>Economic inflow for process</h3>", "<h3>Economic outflow for process</h3>",
              {{&pro.tmatrix, false, &processtexts, processunit}});
        inout("<h3>Economic inflow for industry</h3>", "<h3>Economic outflow for industry</h3>",
              {{&ind.hmatrix, false, &industrytexts, industryunit}});
        break;
    }
    default: {
        const auto processunit = [&pro, i](std::int32_t j) { return getinterventionunittext(pro, i, j); };
        const auto factorunit = [&cat, i](std::int32_t c) { return getfactorunittext(cat, c, i); };
        const auto flowunit = [i](std::int32_t) { return environmentalflows->getunitname(i); };
        const auto industryunit = [&ind, i](std::int32_t j) { return getinterventionunittext(ind, i, j); };
        inout("<h3>Environmental inflow for process</h3>", "<h3>Environmental outflow for process</h3>",
              {{&pro.imatrix, false, &processtexts, processunit}});
        // The one connection here read by column, because the flows are the columns of cmatrix; in
        // the other matrices they are the rows.
        inout("<h3>Environmental inflow for category</h3>", "<h3>Environmental outflow for category</h3>",
              {{&cat.cmatrix, true, &categorytexts, factorunit}});
        inout("<h3>Environmental inflow for total</h3>", "<h3>Environmental outflow for total</h3>",
              {{&tot.totmatrix, false, &totaltexts, flowunit}});
        inout("<h3>Environmental inflow for industry</h3>", "<h3>Environmental outflow for industry</h3>",
              {{&ind.imatrix, false, &industrytexts, industryunit}});
        break;
    }
    }
}

void DataPage::allocation(std::int32_t i)
{
    // With no or one functional flow there is nothing to divide, so the heading is left out too.
    if (!m_options.withallocation || processdata->countfunctionalflows(i) <= 1) return;
    std::string method;
    getmethodname(processes->item(i).allocationmethod, method);
    m_line("<h3>Allocation</h3>");
    m_line("method: " + htmlescape(method) + "<br>");
}

void DataPage::subsection(const char* heading, Flow flow, std::initializer_list<Connection> parts)
{
    // The heading is written even when no entry passes, so each item of a list shows the same
    // headings.
    m_line(heading);
    for (const Connection& part : parts) entries(part, flow);
}

void DataPage::inout(const char* inheading, const char* outheading, std::initializer_list<Connection> parts)
{
    // Every matrix is walked twice, once per direction, so that inflows and outflows come out as
    // two separate blocks.
    subsection(inheading, Flow::in, parts);
    subsection(outheading, Flow::out, parts);
}

void DataPage::entries(const Connection& part, Flow flow)
{
    const auto line = static_cast<std::uint32_t>(m_item);
    const Tnummatrix& m = *part.matrix;
    const auto visit = [&](std::uint32_t entry, long double stored) {
        const auto j = static_cast<std::int32_t>(entry);
        // The zero test below works on the single precision value: a stored 1e-60 becomes 0 here
        // and is not listed.
        const auto v = static_cast<float>(stored);
        // A stored -2.5 is listed among the inflows as 2.5, passed over among the outflows, and
        // keeps its sign under Flow::any. The count is tested first, so that neither label nor
        // unit is asked for an item the list does not have.
        if (j > part.target->count() || v == 0 || (flow == Flow::in && v > 0) || (flow == Flow::out && v < 0)) return;
        std::string quantity;
        if (m_options.withquantities)
            quantity = ": " + extendedtostr(flow == Flow::in ? -v : v) + " " + htmlescape(part.unit(j));
        link(*part.target, j, quantity);
    };
    if (part.column) {
        // The matrix may have fewer used columns than the list has items; an item beyond them has
        // no entries, and the column is not visited. The row case below has the same limit.
        if (line <= m.usedcolumns)
            m.forEachInColumn(line, [&](std::uint32_t r, std::uint32_t, long double v) { visit(r, v); });
    } else if (line <= m.usedrows) {
        m.forEachInRow(line, [&](std::uint32_t, std::uint32_t c, long double v) { visit(c, v); });
    }
}

void DataPage::link(const ItemTexts& target, std::int32_t j, const std::string& quantity)
{
    const std::string label = htmlescape(target.label(j));
    // The label is both the target of the jump and the text to click on; the name and the quantity
    // follow as plain text.
    m_line("<a href=\"#" + label + "\">" + label + "</a> " + htmlescape(target.name(j)) + quantity + "<br>");
}

}  // namespace

void writedatapage(const HypertextOptions& options, ProgressReporter& progress, const LineSink& line)
{
    // Numbers on the page have a decimal point whatever separator is set for the program. The
    // former separator comes back when the function is left, also when a write fails with an
    // exception.
    const ScopedValue pagenumbers(DecimalSeparator, '.');
    for (const char* text :
         {"<html>", "<head>", charsetline, "</head>", "<body>", R"(<h1><a name="Project">Project</a></h1>)"})
        line(text);
    line("name = " + htmlescape(projectdata->project.name) + "<br>");
    line("description = " + htmlescape(projectdata->project.description) + "<br>");
    line("<hr>");
    DataPage page(options, line);
    for (const ListSpec& list : liststable()) {
        if (list.texts->count() == 0) continue;
        progress.setmessage(list.message);
        page.section(list);
    }
    line("</body>");
    line("</html>");
    line("");
}

bool ExportHypertextData(const HypertextOptions& options)
{
    const HypertextFiles files = hypertextfiles(options.filename);
    try {
        const BusyCursor busy;
        // Every page goes to a temporary file first.
        AtomicFileWriter main(files.main);
        // Made only with frames, so that a single page leaves no further files behind.
        std::unique_ptr<AtomicFileWriter> contents, data;
        if (options.frames) {
            contents = std::make_unique<AtomicFileWriter>(files.contents);
            data = std::make_unique<AtomicFileWriter>(files.data);
        }
        // Turns a file into a sink that ends each line with CR LF. The sink refers to the file and
        // must not be used after the file is gone.
        const auto into = [](AtomicFileWriter& file) {
            return [&file](std::string_view line) {
                file.write(line);
                file.write("\r\n");
            };
        };
        if (options.frames) {
            writeframesetpage(files.link, into(main));
            writecontentspage(files.link, into(*contents));
        }
        ProgressTask task("Writing project information");
        // Without frames the data page goes straight into the main file, and no frameset or
        // contents page is written.
        writedatapage(options, *task, into(options.frames ? *data : main));
        // All pages are complete before the first is renamed, and a failed rename brings the
        // old pages back: never new pages beside an old frameset.
        if (options.frames)
            commit_together({data.get(), contents.get(), &main});
        else
            main.commit();
        task.finish();
    } catch (const EFileError&) {
        // Only file errors are turned into this message; other exceptions pass on to the caller.
        // Returning here also keeps the browser from opening an older page.
        showinformation("File could not be exported");
        return false;
    }
    // Opened only after the files have their final names. With frames the main file is the
    // frameset, which loads the other two itself.
    if (options.launchbrowser) openwithshell(fs::absolute(files.main).string());
    return true;
}
