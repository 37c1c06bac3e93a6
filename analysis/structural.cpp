// analysis/structural.cpp
#include "analysis/structural.h"

#include "calc/factorcache.h"
#include "calc/results.h"
#include "calc/trans.h"
#include "model/itemlabel.h"
#include "numerics/errors.h"
#include "toolkit/globals.h"
#include "toolkit/plot.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace {

// n / 10 x `tenths`, rounded to the nearest integer with halves to even, exactly.
long long roundtenths(long long n, long long tenths)
{
    // Working in tenths keeps halves exact: n = 25 with 1 tenth is 2.5 and gives 2, n = 5 with 11
    // tenths is 5.5 and gives 6.
    const long long x = n * tenths;   // the value times 10
    long long q = x / 10;
    long long r = x % 10;
    // C++ division truncates toward zero, so a negative remainder is turned into a floor: -15
    // starts as q = -1, r = -5, becomes q = -2, r = 5 and stays at the even -2.
    if (r < 0) {
        r += 10;
        --q;
    }
    if (r > 5 || (r == 5 && q % 2 != 0)) ++q;
    return q;
}

float element(const Tnumvector& v, std::uint32_t i) { return i >= 1 && i <= v.length ? static_cast<float>(v.readelement(i)) : 0.0f; }

float entry(const Tnummatrix& m, std::uint32_t i, std::uint32_t j)
{
    return i >= 1 && j >= 1 && i <= m.usedrows && j <= m.usedcolumns ? static_cast<float>(m.getelement(i, j)) : 0.0f;
}

bool waste(std::uint32_t row) { return trans->rowitem(row).kind == 'W'; }

// The pixels of a marker's circle around its centre, as the canvas draws the outline.
std::vector<PixelPoint> markerring(int radius)
{
    // A pixel belongs to the ring when its distance from the centre is within half a pixel of the
    // radius: radius 1 gives the eight neighbours (the diagonal ones lie at 1.41) and leaves out
    // the centre.
    std::vector<PixelPoint> ring;
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            if (std::fabs(std::hypot(dx, dy) - radius) <= 0.5) ring.push_back({dx, dy});
    return ring;
}

bool nextstep(WorkSteps* steps) { return steps == nullptr || steps->step(); }

// Pixel widths of the first columns, so that their texts read without Auto width.
constexpr int propertywidth = 180;
constexpr int namewidth = 260;

}  // namespace

// --- Sparsity

SparsityFrame sparsityframe(std::uint32_t columns, std::uint32_t rows)
{
    SparsityFrame f;
    // The margin is a tenth of the size, rounded, plus 1: 25 columns give -3 to 29, and 0 columns
    // still give -1 to 1, a window of some width. The cast comes before the minus because negating
    // an unsigned number wraps round.
    f.window.xmin = static_cast<float>(roundtenths(-static_cast<long long>(columns), 1) - 1);
    f.window.xmax = static_cast<float>(roundtenths(columns, 11) + 1);
    f.window.ymin = static_cast<float>(roundtenths(-static_cast<long long>(rows), 1) - 1);
    f.window.ymax = static_cast<float>(roundtenths(rows, 11) + 1);
    f.axes = {0, static_cast<float>(columns), 0, static_cast<float>(rows)};
    return f;
}

SparsitySource sparsityaxes(SparsityMatrix matrix)
{
    // Just the extents and titles are set here; sparsityof adds the density, the count and the row
    // visitor.
    SparsitySource s;
    const bool intensity = matrix == SparsityMatrix::intensity;
    s.columns = intensity ? trans->rows : trans->columns;
    s.rows = matrix == SparsityMatrix::technology ? trans->rows : trans->input.environmentalflows;
    s.xtitle = intensity ? "[G/W]" : "[P]";
    s.ytitle = matrix == SparsityMatrix::technology ? "[G/W]" : "[E]";
    return s;
}

SparsitySource sparsityof(const Tnummatrix& m, SparsitySource axes)
{
    SparsitySource s = std::move(axes);
    s.density = m.density();
    s.nonzero = m.countnonzero();
    // The visitor holds `m` by reference, so the matrix must outlive the returned source; the
    // column count is copied, since `s` leaves this function. Entries beyond the axes and stored
    // zeros get no mark.
    s.eachinrow = [&m, columns = s.columns](std::uint32_t row, const std::function<void(std::uint32_t)>& mark) {
        if (row > m.usedrows) return;
        m.forEachInRow(row, [&](std::uint32_t, std::uint32_t j, long double v) {
            if (j <= columns && v != 0) mark(j);
        });
    };
    return s;
}

SparsitySource intensitysparsity(const ColumnTable& transposed)
{
    SparsitySource s;
    s.columns = transposed.rows;
    s.rows = transposed.columns;
    s.xtitle = "[G/W]";
    s.ytitle = "[E]";
    s.density = transposed.density();
    s.nonzero = transposed.countnonzero();
    s.eachinrow = [&transposed](std::uint32_t flow, const std::function<void(std::uint32_t)>& mark) {
        // One environmental flow is one column of the table, read here in a single run; the span
        // counts from 0 and the marks from 1. The table must outlive the source as well.
        const std::span<const float> z = transposed.column(flow);
        for (std::uint32_t j = 0; j < z.size(); ++j)
            if (z[j] != 0) mark(j + 1);
    };
    return s;
}

bool drawsparsity(Canvas& image, const SparsitySource& source, bool dots, WorkSteps* steps)
{
    const SparsityFrame frame = sparsityframe(source.columns, source.rows);
    Tplot plot(image, frame.window);
    plot.drawaxes(frame.axes, source.xtitle, source.ytitle, true, true);
    if (!dots) return true;
    plot.drawtitle("Sparsity: " + numtostrfull(source.density));
    const int width = image.width();
    const int height = image.height();
    const std::vector<PixelPoint> ring = markerring(plot.markerradius);
    // The product estimates the pixels that drawing circle by circle would touch. On a 640 x 480
    // picture (307200 pixels) with a ring of 8 pixels, up to 38400 nonzero entries are drawn
    // directly and more go through the mask.
    if (source.nonzero * ring.size() <= static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height)) {
        for (std::uint32_t row = 1; row <= source.rows; ++row) {
            source.eachinrow(row, [&](std::uint32_t column) {
                plot.drawmarker(static_cast<float>(column), static_cast<float>(row));
            });
            if (!nextstep(steps)) return false;
        }
        return true;
    }
    // The circles would cover the picture many times over, and a pixel drawn twice is the same
    // picture: the circles are stamped into a mask and its runs painted once.
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    for (std::uint32_t row = 1; row <= source.rows; ++row) {
        const int y = plot.ypixel(static_cast<float>(row));
        source.eachinrow(row, [&](std::uint32_t column) {
            const int x = plot.xpixel(static_cast<float>(column));
            for (const PixelPoint& d : ring) {
                const int px = x + d.x;
                const int py = y + d.y;
                if (px >= 0 && py >= 0 && px < width && py < height)
                    mask[static_cast<std::size_t>(py) * static_cast<std::size_t>(width) + static_cast<std::size_t>(px)] = 1;
            }
        });
        if (!nextstep(steps)) return false;
    }
    image.setbrushcolour(plot.colour);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* line = mask.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        // x moves on inside the loop. A run of set pixels becomes one rectangle from `start` to x,
        // where x is one past the last set pixel: pixels 3, 4 and 5 give {3, y, 6, y + 1}.
        for (int x = 0; x < width;) {
            if (line[x] == 0) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < width && line[x] != 0) ++x;
            image.fillrect({start, y, x, y + 1});
        }
    }
    return true;
}

// --- Stability

std::string determinant_text(const DecimalDeterminant& d)
{
    // Within the range of a single it reads as every other figure of the page.
    if (d.mantissa == 0 || (d.exponent >= -37 && d.exponent <= 37))
        return numtostr(static_cast<float>(static_cast<long double>(d.mantissa) * std::pow(10.0L, d.exponent)));
    // Exponents beyond -37..37 arrive here, where a float could overflow or lose digits, so the
    // text is put together from mantissa and exponent. Without digits to show, just the sign
    // character is given.
    if (digits <= 0) return std::string(1, signchar(static_cast<float>(d.mantissa)));
    const int precision = digits > 6 ? 7 : std::max(digits, 2);   // as numtostr
    long double mantissa = std::fabs(static_cast<long double>(d.mantissa));
    std::int64_t exponent = d.exponent;
    if (round_significant(mantissa, precision).exponent > 0) {   // 9.996 to three digits is 10.0
        mantissa /= 10;
        ++exponent;
    }
    // The sign is set by hand because the mantissa was made positive for rounding. to_string
    // writes no plus sign: an exponent of 50 ends the text in "E50", one of -50 in "E-50".
    return (d.mantissa < 0 ? "-" : "") + format_general(mantissa, precision, DecimalSeparator) + "E" + std::to_string(exponent);
}

GridData stabilitytable(const StabilityValues* values)
{
    static const char* const captions[] = {"Determinant",           "Condition number (L1)",
                                           "Condition number (L2)", "Condition number (LF)",
                                           "Condition number (Linf)", "Spectral radius"};
    GridData g(2, 7);
    g.setcolwidth(0, propertywidth);
    g.Cells[0][0] = "Property";
    g.Cells[1][0] = "Value";
    for (int r = 1; r <= 6; ++r) g.Cells[0][r] = captions[r - 1];
    if (values == nullptr) return g;
    const auto text = [](const std::optional<float>& v) { return v ? numtostr(*v) : std::string("?"); };
    g.Cells[1][1] = values->determinant ? determinant_text(*values->determinant) : std::string("?");
    // The four condition numbers come as one optional set, so they read "?" together; the
    // determinant and the spectral radius can be missing on their own.
    const std::optional<Tnorms>& c = values->conditions;
    g.Cells[1][2] = text(c ? std::optional<float>(c->norm1) : std::nullopt);
    g.Cells[1][3] = text(c ? std::optional<float>(c->norm2) : std::nullopt);
    g.Cells[1][4] = text(c ? std::optional<float>(c->frobenius) : std::nullopt);
    g.Cells[1][5] = text(c ? std::optional<float>(c->norminf) : std::nullopt);
    g.Cells[1][6] = text(values->spectralradius);
    return g;
}

// --- The intensity matrix, transposed

bool buildtransposedintensity(ColumnTable& result, WorkSteps* steps)
{
    if (results == nullptr || trans == nullptr || results->solved == 0) throw ENotExecuted("Prior method not executed");
    Tresults& r = *results;
    const Ttrans& t = *trans;
    const std::uint32_t n = t.rows;
    const std::uint32_t flows = t.input.environmentalflows;
    // The table is filled in this local and moved into `result` at the end of each branch, so a
    // cancel or an exception leaves the caller's table as it was.
    ColumnTable z;
    z.rows = n;
    z.columns = flows;
    try {
        // One factor is widened first because the product may exceed 32 bits: 70000 by 70000 is
        // 4.9 10^9 cells. The zeros matter too: flows without entries are skipped below and keep
        // them.
        z.values.assign(static_cast<std::size_t>(n) * flows, 0.0f);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory(outofmemorytext("the intensity matrix of " + std::to_string(flows) +
                                           " environmental flows by " + std::to_string(n) + " economic flows (" +
                                           format_general(static_cast<double>(n) * flows * sizeof(float) / 1048576.0, 3, '.') +
                                           " MB)"));
    }

    // The inverse standing whole (the pseudo-inverse of all but a large system, and any inverse
    // under full completeness): Z = B A^-1.
    if (r.fullinverse) {
        if (!r.intensitybuilt) r.buildintensitymatrix();
        // Entry (e, j) of the intensity matrix goes to offset (e - 1) n + j - 1, so each
        // environmental flow is one unbroken column: with n = 4, (2, 3) goes to 6. This branch
        // takes no steps.
        r.intensitymatrix.forEachEntry([&](std::uint32_t e, std::uint32_t j, long double v) {
            if (e <= flows && j <= n) z.values[static_cast<std::size_t>(e - 1) * n + j - 1] = static_cast<float>(v);
        });
        result = std::move(z);
        return true;
    }
    const Tnummatrix& bm = t.interventionmatrix;
    // The pseudo-inverse of a large system stands in its demanded columns only, and A may have
    // no inverse at all: row e of Z is M^T b_e, by the decomposition the solve kept.
    if (r.solved == 2) {
        std::vector<double> w(t.columns, 0.0), lambda;
        for (std::uint32_t e = 1; e <= flows; ++e) {
            std::fill(w.begin(), w.end(), 0.0);
            // A row of B without nonzero entries gives a row of zeros in Z, so `any` spares it the
            // solve.
            bool any = false;
            if (e <= bm.usedrows)
                bm.forEachInRow(e, [&](std::uint32_t, std::uint32_t k, long double v) {
                    if (k > t.columns || v == 0) return;
                    w[k - 1] = static_cast<double>(v);
                    any = true;
                });
            if (any) {
                if (!r.adjoint(w, lambda)) throw ENotExecuted("Prior method not executed");
                float* column = z.values.data() + static_cast<std::size_t>(e - 1) * n;
                for (std::uint32_t j = 0; j < n && j < lambda.size(); ++j) column[j] = static_cast<float>(lambda[j]);
            }
            if (!nextstep(steps)) return false;
        }
        result = std::move(z);
        return true;
    }
    // Otherwise row e of Z is A^-T b_e: the kept factors belong to A D (D the column factors),
    // so A^-T b = (A D)^-T (D b).
    const FactorCache& kept = r.factors();
    // The kept factors serve when they exist, when A is square with the size they were made for,
    // and when there is a column factor for each of the n columns. Otherwise A is factorised
    // afresh, without column factors.
    const bool usekept = kept.factorised() && kept.size() == n && t.columns == n && r.columnscale.length >= n;
    std::unique_ptr<FactorCache> fresh;
    if (!usekept) {
        try {
            fresh = std::make_unique<FactorCache>();
            fresh->factorise(t.technologymatrix);
        } catch (const std::bad_alloc&) {
            throw EOutOfMemory(outofmemorytext("a factorisation of the technology matrix (" + std::to_string(n) + " x " +
                                               std::to_string(t.columns) + ") for the intensity matrix"));
        }
        if (!fresh->factorised()) throw ENotExecuted("Could not solve inventory");
    }
    const FactorCache& lu = usekept ? kept : *fresh;
    std::vector<double> b(n, 0.0), x(n, 0.0);
    for (std::uint32_t e = 1; e <= flows; ++e) {
        // The visitor writes just the nonzero entries, so the values of the previous flow have to
        // be cleared first.
        std::fill(b.begin(), b.end(), 0.0);
        bool any = false;
        if (e <= bm.usedrows)
            bm.forEachInRow(e, [&](std::uint32_t, std::uint32_t k, long double v) {
                if (k > n || v == 0) return;
                // With kept factors b is multiplied by D, with fresh ones by 1. For an entry 3 and
                // a column factor 0.5 the right-hand side is 1.5 or 3; mixing the two would scale
                // the result wrongly.
                const double scale = usekept ? static_cast<double>(r.columnscale.readelement(k)) : 1.0;
                b[k - 1] = static_cast<double>(v) * scale;
                any = true;
            });
        if (any) {
            // The last argument asks for the transposed system: one solve yields the row of Z for
            // all economic flows at once, where the plain system would need a solve for each
            // economic flow.
            if (!lu.solve(b, x, true)) throw ENotExecuted("Could not solve inventory");
            float* column = z.values.data() + static_cast<std::size_t>(e - 1) * n;
            for (std::uint32_t j = 0; j < n; ++j) column[j] = static_cast<float>(x[j]);
        }
        if (!nextstep(steps)) return false;
    }
    result = std::move(z);
    return true;
}

DenseWork intensitywork(std::uint32_t rows, std::uint32_t flows, std::uint64_t entries, bool intensity, bool covariance,
                        bool components)
{
    // Rates measured on the 20,000-process benchmark system: a solve costs about ten times the
    // entries of A at 4 10^8 a second, the covariance 4 10^9 products a second, the eigen
    // decomposition some 1.2 E^3 / 10^9 seconds.
    const double n = rows;
    const double e = flows;
    DenseWork w;
    if (intensity) {
        w.megabytes += n * e * sizeof(float) / 1048576.0;
        w.seconds += e * (10.0 * static_cast<double>(entries) + n) / 4e8;
    }
    if (covariance) {
        w.megabytes += e * e * sizeof(double) / 1048576.0;
        w.seconds += n * e * e / 2 / 4e9;
    }
    if (components) {
        w.megabytes += 2 * e * e * sizeof(double) / 1048576.0;
        w.seconds += 1.2 * e * e * e / 1e9;
    }
    return w;
}

std::string outofmemorytext(const std::string& work)
{
    return "There is not enough memory for " + work +
           ". Nothing is calculated and the project is as it was; close other programs and calculate again.";
}

bool largework(const DenseWork& work) { return work.megabytes > largeworkmegabytes || work.seconds > largeworkseconds; }

std::string largeworkquestion(const DenseWork& work, std::uint32_t rows, std::uint32_t flows)
{
    const auto number = [](double x) { return format_general(x, 3, '.'); };
    return "The intensity matrix of " + std::to_string(flows) + " environmental flows by " + std::to_string(rows) +
           " economic flows and the tables made from it need about " + number(work.megabytes) + " MB of memory and " +
           number(work.seconds) + " s to compute. Continue?";
}

// --- Dispersion and principal components

std::string dispersioncell(double value, DispersionForm form)
{
    // A flow without variation has no correlation.
    if (std::isnan(value)) return "-";
    // The matrices are shown as the program stores numbers: in single precision.
    const float stored = static_cast<float>(value);
    // The test sees the stored float: a correlation of exactly 0.9 becomes 0.89999998 and stays
    // blank. A flow without variation has already returned "-" in either form.
    if (form == DispersionForm::above09 && !(std::fabs(static_cast<double>(stored)) > 0.9)) return {};
    return extendedtostr(stored);
}

MatrixTable dispersiontable(const std::vector<std::string>& flownames, const SquareTable* matrix, DispersionForm form)
{
    MatrixTable t;
    const int e = static_cast<int>(flownames.size());
    t.cols = e + 1;
    t.rows = e + 1;
    // Cells are worked out when asked for. The names are copied into the function but the matrix
    // is held by pointer, so it must live as long as the table is in use.
    t.cell = [names = flownames, matrix, form](int col, int row) -> std::string {
        if (row == 0) return col == 0 ? std::string() : names[static_cast<std::size_t>(col - 1)];
        if (col == 0) return names[static_cast<std::size_t>(row - 1)];
        if (matrix == nullptr) return {};
        return dispersioncell(matrix->at(static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(col)), form);
    };
    return t;
}

MatrixTable componenttable(const std::vector<std::string>& flownames, const Components* components, bool variance)
{
    MatrixTable t;
    const int e = static_cast<int>(flownames.size());
    t.cols = e + 1;
    t.rows = e + 2;
    t.cell = [names = flownames, components, variance, e](int col, int row) -> std::string {
        if (col == 0) {
            if (row == 0) return {};
            if (row <= e) return names[static_cast<std::size_t>(row - 1)];
            return variance ? "variance" : "latent root";
        }
        if (row == 0) return std::to_string(col);
        if (components == nullptr) return {};
        const auto k = static_cast<std::uint32_t>(col);
        // The closing row e + 1 takes the component's own value. vectors.at counts from 1,
        // `values` from 0, hence k - 1.
        const double v = row <= e ? components->vectors.at(static_cast<std::uint32_t>(row), k) : components->values[k - 1];
        return extendedtostr(static_cast<float>(v));
    };
    return t;
}

// --- Functional links

LinkFlows linkflowsof(std::uint32_t column)
{
    LinkFlows flows;
    const Tnummatrix& a = trans->technologymatrix;
    if (column == 0 || column > a.usedcolumns) return flows;
    a.forEachInColumn(column, [&](std::uint32_t r, std::uint32_t, long double) {
        if (trans->isfunctional(r, column)) flows.rows.push_back(r);
    });
    for (const std::uint32_t r : flows.rows) flows.names.push_back(trans->getrowdisplayname(r));
    return flows;
}

std::string linksflowcaption(std::uint32_t row) { return waste(row) ? "Inflo&w" : "Outflo&w"; }

GridData linksheading(std::uint32_t row)
{
    GridData g(3, 1);
    g.Cells[0][0] = "Process";
    g.Cells[1][0] = "Value (" + (row >= 1 && row <= trans->rows ? results->getrowunitname(row) : std::string()) + ")";
    g.Cells[2][0] = "%";
    g.setcolwidth(0, namewidth);
    return g;
}

LinksTable functionallinks(std::uint32_t alternative, std::uint32_t column, std::uint32_t row, int limit)
{
    const Tnummatrix& a = trans->technologymatrix;
    const Tnumvector& s = results->scaling;
    const bool inflow = waste(row);
    // All in single precision, as the results are stored.
    const float produced = entry(a, row, column) * element(s, column);
    // Inputs are negative in A, so with a positive scaling factor a treated waste has a negative
    // product; the turn makes `d` positive as the base of the percentages.
    const float d = inflow ? -produced : produced;

    std::vector<std::vector<std::string>> listed;
    float sumf = 0;
    int sump = 0;
    int candidates = 0;
    const auto partner = [&](const std::string& name, float f) {
        ++candidates;
        // Rounding precedes the limit, unlike in ContributionRows::keeps: with a limit of 5, 5.4 %
        // becomes 5 and drops out while 5.6 % becomes 6 and stays.
        const int p = static_cast<int>(std::nearbyint(100.0f * f / d));
        if (p <= limit) return;
        listed.push_back({name, numtostr(f), std::to_string(p)});
        sumf += f;
        // The rounded shares are added, so the closing figure matches the rows shown: three thirds
        // read 33 each and close with 99.
        sump += p;
    };
    // `d` divides in `partner`, so nothing is offered when it is 0. Of 100 made, a demand of 40
    // and a process with entry -2 and scaling factor 30 give rows of 40 % and 60 %.
    if (d != 0) {
        // The final demand takes a good and, as a negative demand, hands over a waste.
        const float demand = element(trans->finaldemand, row);
        if (demand != 0) partner(trans->getalternativedisplayname(alternative), inflow ? -demand : demand);
        if (row <= a.usedrows)
            a.forEachInRow(row, [&](std::uint32_t, std::uint32_t g, long double v) {
                const float sg = element(s, g);
                const float x = static_cast<float>(v);
                // The other side of the flow has the opposite sign: takers of a good are negative,
                // sources of a waste positive. Columns that do not run and zero entries are passed
                // over.
                if (sg == 0 || (inflow ? !(x > 0) : !(x < 0))) return;
                partner(trans->getcolumndisplayname(g), inflow ? x * sg : -x * sg);
            });
    }
    LinksTable t;
    t.partners = static_cast<int>(listed.size());
    t.grid = linksheading(row);
    t.grid.setRowCount(t.partners + 1);
    for (int r = 0; r < t.partners; ++r)
        for (int c = 0; c < 3; ++c) t.grid.Cells[c][r + 1] = listed[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
    if (t.partners == 0) {
        const std::string process = trans->getcolumndisplayname(column);
        const std::string flow = trans->getrowdisplayname(row);
        // The order matters: a scaling factor of 0 makes `d` 0 too, so it has to be asked first to
        // name the real cause.
        if (element(s, column) == 0)
            t.reason = process + " does not run for " + trans->getalternativedisplayname(alternative) +
                       " (its scaling factor is 0): it has no partners there.";
        else if (d == 0)
            t.reason = process + " " + (inflow ? "takes" : "makes") + " none of " + flow + " for " +
                       trans->getalternativedisplayname(alternative) + ".";
        else if (candidates > 0)
            t.reason = "No partner's share lies above " + std::to_string(limit) + " % (Suppress below).";
        else
            t.reason = inflow ? "No process gives off " + flow + " and the alternative hands none over."
                              : "No process takes " + flow + " and the alternative does not demand it.";
        return t;
    }
    // The rows are sorted before the grid grows, so "All" stays at the bottom.
    sortgrid(t.grid, 2, sortflag::numeric | sortflag::descending);
    t.grid.setRowCount(t.partners + 2);
    t.grid.Cells[0][t.partners + 1] = "All";
    t.grid.Cells[1][t.partners + 1] = numtostr(sumf);
    t.grid.Cells[2][t.partners + 1] = std::to_string(sump);
    return t;
}

std::string nofunctionalflowreason(std::uint32_t column)
{
    return trans->getcolumndisplayname(column) + " has no functional flow: it makes no product and takes in no waste.";
}

LinksPie linkspie(const GridData& table)
{
    LinksPie pie;
    const int last = table.RowCount() - 1;   // the closing row
    // Heading, one partner and closing row make `last` 2; a heading alone makes it 0, and the pie
    // stays empty.
    if (last < 2) return pie;
    for (int r = 1; r < last; ++r) {
        // The slices are read back from the table's text, so they follow its rounded shares and
        // its sorted order.
        pie.values.push_back(strtonum(table.Cells[2][r]));
        pie.labels.push_back(itemlabelprefix(table.Cells[0][r]));
    }
    const float closing = strtonum(table.Cells[2][last]);
    // Partners of 60 and 25 close with 85, leaving 15 for "other"; a sum of 100 or more, which
    // rounding can bring about, adds no slice.
    if (closing < 100) {
        pie.values.push_back(100 - closing);
        pie.labels.emplace_back("other");
    }
    return pie;
}
