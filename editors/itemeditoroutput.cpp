/*
 * Writes an item, or a result view of an alternative, as text lines and tables to an OutputSink.
 * outputitem decides which parts to write: itemheaderlines supplies the identifying lines,
 * outputsections the pages of the kind and their order, and writesection fetches each page's table
 * through the editor's own page builders. Items are read from the project lists, while result
 * views read the global trans and results and get tables only once a solution is there.
 */
#include "editors/itemeditoroutput.h"

#include "calc/results.h"
#include "calc/trans.h"
#include "editors/itemeditorpages.h"
#include "editors/itemeditorresults.h"
#include "model/categories.h"
#include "model/metainfo.h"
#include "model/processes.h"
#include "model/projectdata.h"
#include "model/simplelists.h"
#include "toolkit/numtext.h"
#include "toolkit/outputsink.h"

#include <algorithm>

namespace {

template <class Record>
void describedby(std::vector<std::string>& lines, const Record& item)
{
    lines.push_back("Description = " + item.description);
}

// The pointers are tested before solved is read, so this can also be asked when there are no
// results yet.
bool solvedview() { return trans != nullptr && results != nullptr && results->solved != 0; }

// The page's table as the editor builds it; nothing for an item that is not there.
std::optional<GridData> sectiontable(const ItemEditorPosition& position, FlowPage page)
{
    // The printed table follows the editor's current Details state.
    const FlowPageStyle style = flowpagestyle(showdetails);
    if (isresultview(position.kind)) {
        if (!solvedview()) return std::nullopt;
        // Result tables are built from the alternative and column or stage in the position, so
        // they take a separate path that never asks for a current item.
        const ResultAmounts amounts = resultamounts(*trans, *results, position.kind, position.index());
        return build_result_page(*trans, *results, amounts, position.kind, page, style);
    }
    const std::int32_t item = currentitem(position);
    if (item == 0) return std::nullopt;
    return build_flow_page(position.kind, item, page, style);
}

void writesection(const ItemEditorPosition& position, FlowPage page, OutputSink& output)
{
    output.writeline(sectiontitle(page));
    // The title is written in any case; without a solution or an item it stands alone, with no
    // table under it.
    if (const std::optional<GridData> table = sectiontable(position, page)) output.writegrid(*table);
}

// Alternatives, processes, industries and the views by column end a block as an item; the
// others with an empty line.
void endblock(char kind, OutputSink& output)
{
    if (kind == 'A' || kind == 'P' || kind == 'I' || kind == '2' || kind == '5')
        output.enditem();
    else
        output.writeline("");
}

}  // namespace

const char* sectiontitle(FlowPage page)
{
    switch (page) {
    case FlowPage::inflows: return "Economic inflows";
    case FlowPage::outflows: return "Economic outflows";
    case FlowPage::resources: return "Environmental resources";
    case FlowPage::emissions: return "Environmental emissions";
    }
    // Reached only by a value outside the four pages.
    return "";
}

// The order here is the order of output. An unknown kind gives an empty list, so no section is
// written for it.
std::vector<FlowPage> outputsections(char kind)
{
    using F = FlowPage;
    switch (kind) {
    case 'A': return {F::inflows, F::outflows};
    case 'I': return {F::inflows, F::resources, F::emissions};
    case 'C':
    case 'T': return {F::resources, F::emissions};
    case 'P':
    case '2':
    case '3':
    case '5':
    case '6': return {F::inflows, F::outflows, F::resources, F::emissions};
    default: return {};
    }
}

std::vector<std::string> itemheaderlines(const ItemEditorPosition& position)
{
    std::vector<std::string> lines;
    const char kind = position.kind;
    if (isresultview(kind)) {
        const std::int32_t a = position.alternativeindex;
        // An index that names no alternative still gives the line, with nothing after the equals
        // sign.
        lines.push_back("Alternative = " + (alternatives->isitem(a) ? alternatives->getdisplayname(a) : std::string()));
        // A view by column names its process and the other result views their stage. A column or
        // stage of 0 means none is selected, and the line is left out.
        if (iscolumnview(kind) && position.resultcolumn != 0 && trans != nullptr)
            lines.push_back("Process = " + trans->getcolumndisplayname(static_cast<std::uint32_t>(position.resultcolumn)));
        if (!iscolumnview(kind) && position.resultstage != 0)
            lines.push_back("Stage = " + stages->getdisplayname(position.resultstage));
        return lines;
    }
    const std::int32_t i = currentitem(position);
    // No item gives no lines at all, so the header disappears without a message.
    if (i == 0) return lines;
    switch (kind) {
    case 'A': {
        const Talternative& a = alternatives->item(i);
        lines.push_back("Alternative = " + alternatives->getdisplayname(i));
        describedby(lines, a);
        lines.push_back("Author = " + a.author);
        lines.push_back("Date = " + a.date);
        // Costs are printed only in projects that use financial alternatives, always together with
        // the cost unit.
        if (projectdata->financialalternatives) lines.push_back("Costs = " + numtostr(a.cost) + " " + projectdata->costunit);
        break;
    }
    case 'P': {
        const Tprocess& p = processes->item(i);
        lines.push_back("Process = " + processes->getdisplayname(i));
        describedby(lines, p);
        lines.push_back("Code = " + p.code);
        lines.push_back("ID = " + sourceidtext(p.sourceid));
        lines.push_back("Stage = " + stages->getdisplayname(p.stage));
        lines.push_back("Region = " + regions->getdisplayname(p.region));
        lines.push_back("Author = " + p.author);
        lines.push_back("Date = " + p.date);
        break;
    }
    case 'I': {
        const Tindustry& industry = industries->item(i);
        lines.push_back("Industry = " + industries->getdisplayname(i));
        describedby(lines, industry);
        lines.push_back("Code = " + industry.code);
        lines.push_back("Region = " + regions->getdisplayname(industry.region));
        lines.push_back("Author = " + industry.author);
        lines.push_back("Date = " + industry.date);
        break;
    }
    case 'C': {
        const Tcategory& c = categories->item(i);
        lines.push_back("Category = " + categories->getdisplayname(i));
        describedby(lines, c);
        lines.push_back("Code = " + c.code);
        lines.push_back("Author = " + c.author);
        lines.push_back("Date = " + c.date);
        break;
    }
    case 'T': {
        const Ttotal& t = totals->item(i);
        lines.push_back("Total = " + totals->getdisplayname(i));
        describedby(lines, t);
        lines.push_back("Author = " + t.author);
        lines.push_back("Date = " + t.date);
        break;
    }
    default: break;
    }
    return lines;
}

// Has three modes: allpages writes the header and all sections of the kind, an active page alone
// writes just that section without a header, and neither writes just the header.
void outputitem(const ItemEditorPosition& position, bool allpages, std::optional<FlowPage> activepage,
                OutputSink& output)
{
    const char kind = position.kind;
    const std::vector<FlowPage> sections = outputsections(kind);
    if (!allpages) {
        if (!activepage) {
            for (const std::string& line : itemheaderlines(position)) output.writeline(line);
            return;
        }
        // An industry's outflows are not among its sections, so printing all pages skips them, but
        // they can be printed when they are the active page. Any other page foreign to the kind
        // writes nothing.
        const bool haspage = std::find(sections.begin(), sections.end(), *activepage) != sections.end() ||
                             (kind == 'I' && *activepage == FlowPage::outflows);
        if (haspage) writesection(position, *activepage, output);
        return;
    }
    for (const std::string& line : itemheaderlines(position)) output.writeline(line);
    // Separates the header from the first section. It is written even when the header has no
    // lines.
    endblock(kind, output);
    for (std::size_t k = 0; k < sections.size(); ++k) {
        writesection(position, sections[k], output);
        // Blocks end between sections but not after the last. A process thus gets four ends, one
        // after the header and three between its four sections; a category gets two empty lines.
        if (k + 1 < sections.size()) endblock(kind, output);
    }
}
