// A published release (tests/data/calc/us-lci-2020q4-ecospold1.zip) on the user's path: read
// through the EcoSpold import as OK on the import page starts it, one alternative made for every
// flow, solved under "Try both" with the options a new project has. The matrices and least-norm
// runs beside the zip were worked out from the same file outside the program; this keeps them
// tied to what the program reads. And the release exported whole and read back into its project
// with "Replace existing data".
#include "bench/matrixmarket.h"
#include "calc/results.h"
#include "calc/trans.h"
#include "exchange/ecospoldwriter.h"
#include "model/entrytable.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/itemoperations.h"
#include "model/processes.h"
#include "model/projectreader.h"
#include "model/projectwriter.h"
#include "model/rearrange.h"
#include "model/simplelists.h"
#include "model/status.h"
#include "tests/calc/publishedruns.h"
#include "shell/specialfunctions.h"
#include "tests/exchange/ecospoldfixture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::uint32_t little(const std::string& b, std::size_t at, int bytes)
{
    std::uint32_t v = 0;
    for (int k = bytes - 1; k >= 0; --k) v = v << 8 | static_cast<unsigned char>(b[at + static_cast<std::size_t>(k)]);
    return v;
}

// The first member of a zip archive, deflated, with its sizes in its own header (as the release
// is published); empty when it is anything else or its checksum does not hold.
std::string firstmember(const std::string& zip)
{
    if (zip.size() < 30 || zip.compare(0, 4, "PK\x03\x04", 4) != 0 || little(zip, 8, 2) != 8) return {};
    const std::uint32_t crc = little(zip, 14, 4), packed = little(zip, 18, 4), size = little(zip, 22, 4);
    const std::size_t start = 30 + little(zip, 26, 2) + little(zip, 28, 2);
    if (start + packed > zip.size()) return {};
    std::string out(size, '\0');
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return {};
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zip.data() + start));
    z.avail_in = packed;
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = size;
    const int status = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    if (status != Z_STREAM_END || z.total_out != size ||
        crc32(0, reinterpret_cast<const Bytef*>(out.data()), size) != crc)
        return {};
    return out;
}

// The release as the test reads it: its one file unpacked.
std::string releasexml()
{
    std::ifstream zip(calcdata("us-lci-2020q4-ecospold1.zip"), std::ios::binary);
    return firstmember(std::string(std::istreambuf_iterator<char>(zip), {}));
}

// A single as the shortest text that reads back as it.
std::string exact(float x)
{
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, x).ptr);
}

// A distribution's parameter to six digits: a range goes out as its bounds, whose difference read
// back may differ in the last bit of a single.
std::string sixdigits(float x)
{
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, x, std::chars_format::general, 6).ptr);
}

// Every entry of process p with its distribution and comment, by flow name, region, compartment
// and unit, a line each, in the order of the lines (not of the flows).
std::string entriesof(std::int32_t p)
{
    std::vector<std::string> lines;
    const Tprocessdata& d = *processdata;
    for (const bool economic : {true, false}) {
        const Tnummatrix& values = economic ? d.tmatrix : d.imatrix;
        if (static_cast<std::uint32_t>(p) > values.usedcolumns) continue;
        values.forEachInColumn(static_cast<std::uint32_t>(p), [&](std::uint32_t i, std::uint32_t, long double v) {
            const auto k = static_cast<std::int32_t>(i);
            const std::int32_t unit = economic ? economicflows->items[k - 1].unit : environmentalflows->items[k - 1].unit;
            lines.push_back((economic ? economicflows->getfullname(k) : environmentalflows->getfullname(k)) + " " +
                            units->getname(unit) + " = " + exact(static_cast<float>(v)) + " " +
                            std::to_string(at(economic ? d.tmatrixdistr : d.imatrixdistr, k, p)) + " " +
                            sixdigits(static_cast<float>(at(economic ? d.tmatrixunc : d.imatrixunc, k, p))) + " " +
                            at(economic ? d.tmatrixcom : d.imatrixcom, k, p) + "\n");
        });
    }
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const std::string& line : lines) text += line;
    return text;
}

// What each process holds that its data set gives, by its code: name, region and description, the
// time-period text, formula and CAS number of its record, and every entry.
std::map<std::string, std::string> processesbycode()
{
    std::map<std::string, std::string> held;
    for (std::int32_t p = 1; p <= processes->count; ++p) {
        const Tprocess& process = processes->items[p - 1];
        std::string& text = held[process.code];
        text += process.name + " [" + regions->getname(process.region) + "] " + process.description + "\n";
        if (const TProcessMetaInformation1* m = process.metainformation1.get())
            text += "time " + m->timePeriodText + ", formula " + m->formula + ", CAS " + m->CASNumber + "\n";
        text += entriesof(p);
    }
    return held;
}

// The active alternative whose demand is one unit of row `row` alone; 0 when none.
std::uint32_t alternativeof(std::uint32_t row)
{
    for (std::uint32_t a = 1; a <= trans->activealternatives; ++a) {
        Tnumvector f;
        trans->demandof(a, f);
        bool only = f.getelement(row) == 1;
        for (std::uint32_t i = 1; only && i <= f.length; ++i) only = i == row || !f.isnonzero(i);
        if (only) return a;
    }
    return 0;
}

}  // namespace

TEST(PublishedRelease, ImportedAsTheUserDoesItSolvesToTheLeastNormRuns)
{
    CalculatedEcospoldProject p;
    const std::string xml = releasexml();
    ASSERT_EQ(xml.size(), 16167118U);
    ASSERT_TRUE(p.import(p.write("EcoSpold_631_processes_2021-01-24T02-23-16.xml", xml)));
    ASSERT_EQ(processes->count, 631);

    // The exchanges the report's lines that begin so name, by data set.
    const auto named = [&p](const std::string& start) {
        std::size_t count = 0;
        for (const std::string& line : p.notes())
            if (line.starts_with(start)) {
                const std::string entries = line.substr(line.find("xml): ") + 6);
                count += static_cast<std::size_t>(std::count(entries.begin(), entries.end(), ';')) + 1;
            }
        return count;
    };
    // 19 triangles of three scanners give their minValue above their maxValue: each is read with
    // its bounds in order, and named. A negative width had been stored without a word, and no
    // Monte Carlo run of a project holding one could be drawn.
    EXPECT_EQ(named("Ranges whose minimum is above their maximum, read with their bounds in order, in "), 19U);
    EXPECT_TRUE(p.reported("in [P360] Scanner, i1150 desktop and i1190 desktop (data set 258983 of "
                           "EcoSpold_631_processes_2021-01-24T02-23-16.xml): Transport, combination truck, average fuel mix "
                           "(minValue 0.07, maxValue 0.015)"));
    for (const auto* spread : {&processdata->tmatrixunc, &processdata->imatrixunc})
        spread->forEachEntry([](std::uint32_t, std::uint32_t, long double a) { EXPECT_GE(a, 0); });

    // Ranges are drawn about the mean value and never beyond the file's: 17 exchanges whose mean
    // value lies outside their range or on a bound (a reader of its own over the file counts them,
    // in single precision with the same rounding) keep no distribution and are named, among them
    // the pipeline of 259043 (8.9 % of its draws had been below 0) and the truck of 258983 (46 %).
    EXPECT_EQ(named("Ranges whose mean value lies outside them or on a bound"), 17U);
    EXPECT_TRUE(p.reported("(data set 259043 of EcoSpold_631_processes_2021-01-24T02-23-16.xml): Transport, pipeline, "
                           "natural gas (mean 0.00136, range 0.0068 to 0.0021)"));
    // The summed truck of 258983 (6.65 in 6.0 to 7.3, and 0.001 of a range that does not hold
    // it) keeps the spread of its first exchange: sd 0.2654 t*km, numpy 0.2657 from 400,000
    // draws; both exchanges as drawn before gave 0.266, where the entry kept none.
    std::int32_t truck = 0, scanner = 0;
    for (std::int32_t g = 1; g <= economicflows->count; ++g)
        if (economicflows->items[g - 1].name == "Transport, combination truck, average fuel mix") truck = g;
    for (std::int32_t q = 1; q <= processes->count; ++q)
        if (processes->items[q - 1].name == "Scanner, i1150 desktop and i1190 desktop") scanner = q;
    ASSERT_NE(truck, 0);
    ASSERT_NE(scanner, 0);
    const auto u32 = [](std::int32_t i) { return static_cast<std::uint32_t>(i); };
    EXPECT_NEAR(static_cast<double>(processdata->tmatrix.getelement(u32(truck), u32(scanner))), -6.651, 1e-5);
    ASSERT_EQ(processdata->tmatrixdistr.getelement(u32(truck), u32(scanner)), 3U);
    const long double sd = std::sqrt(distributionvariance(3, processdata->tmatrixunc.getelement(u32(truck), u32(scanner)), 0));
    EXPECT_NEAR(static_cast<double>(sd), 0.266, 0.05 * 0.266);

    // The matrix the derived files were worked from, its waste rows negated (which leaves every
    // least-squares answer as it is). Where a data set lists a flow more than once, the import
    // keeps each exchange in single precision before adding them, while the file beside it adds
    // the decimals and rounds once: 39 entries differ in their last bit.
    trans->dimension();
    trans->buildtechnologymatrix();
    const Tnummatrix derived = read_matrix_market(calcdata("uslci-technology.mtx"));
    ASSERT_EQ(trans->rows, derived.usedrows);
    ASSERT_EQ(trans->columns, derived.usedcolumns);
    std::uint32_t lastbit = 0;
    for (std::uint32_t i = 1; i <= trans->rows; ++i)
        for (std::uint32_t j = 1; j <= trans->columns; ++j) {
            const float sign = trans->rowitem(i).kind == 'W' ? -1.0F : 1.0F;
            const float read = sign * static_cast<float>(trans->technologymatrix.getelement(i, j));
            const float expected = static_cast<float>(derived.getelement(i, j));
            if (read == expected) continue;
            SCOPED_TRACE(std::to_string(i) + ", " + std::to_string(j));
            EXPECT_TRUE(read == std::nextafter(expected, 0.0F) || read == std::nextafter(expected, 2 * expected));
            ++lastbit;
        }
    EXPECT_LE(lastbit, 39U);

    // Demands the release meets exactly: the runs of its rescaled columns worked out in quadruple
    // precision, and the answer named as one of many (417 independent columns of 627).
    ASSERT_EQ(createallalternatives(p.progress), 1295);
    projectdata->solutionmethod = 3;
    trans->reset();
    trans->dimension();
    const Runs runs = readruns(calcdata("uslci-leastnorm.txt"));
    ASSERT_EQ(runs.size(), 6U);
    std::map<std::uint32_t, std::uint32_t> demanding;   // by column, the alternative demanding its product
    for (const auto& [c, ignored] : runs) {
        std::uint32_t row = 1;
        while (row <= derived.usedrows && derived.getelement(row, c) <= 0) ++row;
        demanding[c] = alternativeof(row);
    }
    trans->reset();
    for (const auto& [c, reference] : runs) {
        SCOPED_TRACE("demand of the product of process " + std::to_string(c));
        const std::uint32_t a = demanding.at(c);
        ASSERT_NE(a, 0U);
        results->solve(a);
        ASSERT_EQ(results->solved, 2);
        double largest = 0, worst = 0;
        for (const auto& [j, s] : reference) largest = std::max(largest, std::fabs(s));
        for (std::uint32_t j = 1; j <= trans->columns; ++j) {
            const auto at = reference.find(j);
            const double expected = at == reference.end() ? 0.0 : at->second;
            worst = std::max(worst, std::fabs(static_cast<double>(results->scaling.getelement(j)) - expected));
        }
        EXPECT_LE(worst, 1e-4 * largest);
        for (const UnmetDemand& u : results->findings().unmet) EXPECT_NE(u.alternative, a);
    }
    EXPECT_EQ(results->findings().rank, 417U);
    std::uint32_t manyanswers = 0;
    for (const ScriptedUiServices::Record& r : p.user.shown)
        if (r.text.starts_with("The solution of") && r.text.find(" is one of many: ") != std::string::npos) ++manyanswers;
    EXPECT_EQ(manyanswers, 1U);
}

// Regression: the runs the release's data as stored do not determine are said, and only those,
// under "None" and "Standardize each column". A loop of four processes (608, 609, 620, 626) takes
// all it makes within the rounding of its ten entries: some steps of them close it exactly, some
// come 80 times nearer than stored, and the runs of every demand whose supply chain passes it
// move there (uslci-moves.txt, worked out in quadruple precision outside the program), such as
// those of secondary aluminium, extruded and rolled (rows 251 and 261), by 5 %, which went unsaid.
// Seven others, whose runs no step moves, were said, the bound taking in singular values the
// stored singles do not resolve. Every demand that moves by more than 2 % is said now, and of
// those said none moves by less than 0.2 % (at most 2 % of them may).
TEST(PublishedRelease, TheRunsThatTheDataAsStoredDoNotDetermineAreSaid)
{
    CalculatedEcospoldProject p;
    ASSERT_TRUE(p.import(p.write("EcoSpold_631_processes_2021-01-24T02-23-16.xml", releasexml())));
    ASSERT_EQ(createallalternatives(p.progress), 1295);
    projectdata->solutionmethod = 3;
    // Per row: how far its runs move under random steps, where the loop closes and nearest to that,
    // with the columns as built and standardized.
    std::map<std::uint32_t, std::array<double, 6>> moves;
    {
        std::ifstream in(calcdata("uslci-moves.txt"));
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream fields(line);
            std::uint32_t r = 0;
            std::array<double, 6> m{};
            fields >> r >> m[0] >> m[1] >> m[2] >> m[3] >> m[4] >> m[5];
            moves[r] = m;
        }
    }
    ASSERT_EQ(moves.size(), 432U);
    for (const std::int32_t rescaling : {0, 1}) {
        SCOPED_TRACE(rescaling);
        projectdata->rescaling = rescaling;
        trans->reset();
        trans->dimension();
        results->solve(1);
        ASSERT_EQ(results->solved, 2);
        results->judgeundetermined();
        std::set<std::uint32_t> said;
        for (const UndeterminedDemand& u : results->findings().undetermined) {
            Tnumvector f;
            trans->demandof(u.alternative, f);
            std::uint32_t row = 0;
            for (std::uint32_t i = 1; i <= f.length; ++i)
                if (f.isnonzero(i)) row = i;
            said.insert(row);
        }
        const auto moved = [&](std::uint32_t r) {
            const auto at = moves.find(r);
            if (at == moves.end()) return 0.0;
            const std::size_t k = rescaling == 0 ? 0 : 3;
            return std::max({at->second[k], at->second[k + 1], at->second[k + 2]});
        };
        std::uint32_t still = 0;
        for (const std::uint32_t r : said) still += moved(r) < 2e-3 ? 1 : 0;
        EXPECT_LE(still, said.size() / 50);
        for (std::uint32_t r = 1; r <= trans->rows; ++r)
            if (moved(r) > 2e-2) { EXPECT_TRUE(said.count(r)) << "row " << r; }
        EXPECT_TRUE(said.count(251) && said.count(261));
    }
}

// Regression: the release exported whole and read back with "Replace existing data", after the
// processes were sorted by name and one of them deleted, as the user does it. Each process is read
// anew from its own data set, found by its number, name and location, whatever its place: it has
// the entries it had, its time-period text (which the export does not write and the read-back
// erased in 133 of them), formula and CAS number. The deleted one comes in anew and is named; the
// report counts the 630 replaced, not "no items added or removed".
TEST(PublishedRelease, ExportedWholeAndReadBackWithReplaceEachProcessKeepsItsData)
{
    EcospoldProject p;
    ASSERT_TRUE(p.import(p.write("EcoSpold_631_processes_2021-01-24T02-23-16.xml", releasexml())));
    ASSERT_EQ(processes->count, 631);
    const std::map<std::string, std::string> imported = processesbycode();
    ASSERT_EQ(imported.size(), 631U);   // one number each
    std::int32_t timed = 0;
    for (std::int32_t k = 1; k <= processes->count; ++k)
        timed += processes->items[k - 1].metainformation1->timePeriodText.empty() ? 0 : 1;
    EXPECT_EQ(timed, 133);
    const std::int32_t economic = economicflows->count, environmental = environmentalflows->count;

    std::string all;
    for (std::int32_t k = 1; k <= processes->count; ++k) all += (k == 1 ? "[P" : ",[P") + std::to_string(k) + "]";
    const std::string file = p.file("Data.xml");
    status->modified = false;
    const auto sourceids = [] {
        std::vector<std::string> ids;
        for (std::int32_t k = 1; k <= processes->count; ++k) ids.push_back(processes->getsourceid(k));
        return ids;
    };
    const std::vector<std::string> ids = sourceids();
    ASSERT_TRUE(ExportEcospoldData(file, all));
    EXPECT_FALSE(status->modified);   // an export changes nothing
    EXPECT_EQ(sourceids(), ids);

    ASSERT_TRUE(sortitems(*processes, false, nullptr));
    const std::string gone = processes->items[99].code;
    const std::string gonename = processes->items[99].name;
    deletemainitem('P', 100);
    ASSERT_EQ(processes->count, 630);

    p.options.ecospold.replace = true;
    p.user.shown.clear();
    ASSERT_TRUE(p.import(file));
    EXPECT_TRUE(p.user.texts(ScriptedUiServices::Shown::error).empty());
    EXPECT_EQ(processes->count, 631);
    EXPECT_EQ(economicflows->count, economic);
    EXPECT_EQ(environmentalflows->count, environmental);
    EXPECT_EQ(processesbycode(), imported);
    EXPECT_EQ(processes->items[630].code, gone);
    const std::vector<std::string> report = p.report();
    ASSERT_GE(report.size(), 2U);
    EXPECT_EQ(report[0], "1 processes added");
    EXPECT_EQ(report[1], "630 processes replaced");
    EXPECT_TRUE(p.reported("read as new processes: 1 ([P631] " + gonename));
}

// Regression: the release imported, saved and appended to its own project, as the user appends a
// project. Its data sets give the CAS number "NaN" to 531 products and "n.a." to 96 emissions,
// texts for "none" that the import names. Taken for codes, they had put every appended product
// of "NaN" on the first such product of its unit, region and kind (a product of another name,
// such as "Disposal, solid waste, unspecified"), and "Nickel compounds" on "Mercury compounds":
// 607 questions, whatever the user answered a wrong flow or a doubled one. Now each appended
// process has its entries on flows of the names its data set gives. Where an emission's real CAS
// number is another emission's in the same compartment (Sylvite and Potassium chloride, Steatite
// and Talc, Limestone and Calcium carbonate twice), the second was matched to the first of the
// code, and the user asked: answering Merge, 6 processes that have both lost an amount. Each now
// finds the flow of its own name and code, with no question; the 4 products with a real CAS number
// find their flows by it, and the 531 others by name: no flow is doubled.
TEST(PublishedRelease, AppendedToItsOwnProjectEachProcessKeepsTheFlowsItsDataSetNames)
{
    EcospoldProject p;
    ASSERT_TRUE(p.import(p.write("EcoSpold_631_processes_2021-01-24T02-23-16.xml", releasexml())));
    ASSERT_EQ(processes->count, 631);
    const std::string tally = "Flows added whose code \"%\" stands for none, kept as read and never used to match them: ";
    const auto placeholder = [&tally](const char* code) {
        std::string line = tally;
        return line.replace(line.find('%'), 1, code);
    };
    EXPECT_TRUE(p.reported(placeholder("NaN") + "531"));
    EXPECT_TRUE(p.reported(placeholder("n.a.") + "96"));
    const std::int32_t economic = economicflows->count, environmental = environmentalflows->count;
    const std::string saved = p.file("release.lca");
    ASSERT_TRUE(writeproject(saved, false, nullptr, ""));

    ASSERT_TRUE(readproject(saved, true));
    ASSERT_EQ(processes->count, 2 * 631);
    EXPECT_EQ(p.namequestions, 0);
    EXPECT_EQ(economicflows->count, economic);
    EXPECT_EQ(environmentalflows->count, environmental);
    for (std::int32_t q = 1; q <= 631; ++q) {
        SCOPED_TRACE(processes->getdisplayname(q));
        EXPECT_EQ(entriesof(q + 631), entriesof(q));
    }
}
