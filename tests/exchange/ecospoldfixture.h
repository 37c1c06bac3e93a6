// tests/exchange/ecospoldfixture.h: an exchange project with the EcoSpold readers installed (put
// back when it goes), a way to import files through the page's run, readers of the data
// matrices that read 0 where a matrix has not reached, and the two steps that build a project
// to export: an item appended to its list, a matrix cell set.
#pragma once

#include "exchange/ecospold.h"
#include "exchange/importfiles.h"
#include "numerics/nummatrix.h"
#include "tests/exchange/exchangefixture.h"
#include "tests/exchange/exportfixture.h"

#include <cstdint>
#include <string>
#include <vector>

inline std::string ecospolddata(const std::string& name) { return exchangedata("ecospold/" + name); }

struct EcospoldProject : ExchangeProject {
    EcospoldReaders installed =
        setecospoldreaders({readecoinventtranslationlist, readecospoldfile, {}, afterecospoldfiles});
    ~EcospoldProject() { setecospoldreaders(installed); }

    // The EcoSpold run over the files, as OK starts it.
    bool import(const std::vector<std::string>& files)
    {
        options.ecospold.files = filelisttext(files);
        return run(ImportPage::ecospold);
    }
    bool import(const std::string& file) { return import(std::vector<std::string>{file}); }
};

// The same with the calculation installed, for a test that solves what it imported or exports.
struct CalculatedEcospoldProject : CalculationInstalled, EcospoldProject {};

template <class Matrix>
auto at(const Matrix& m, std::int32_t i, std::int32_t j)
{
    using Value = std::remove_cvref_t<decltype(m.getelement(1, 1))>;
    const auto r = static_cast<std::uint32_t>(i), c = static_cast<std::uint32_t>(j);
    return r >= 1 && c >= 1 && r <= m.usedrows && c <= m.usedcolumns ? Value(m.getelement(r, c)) : Value{};
}

// Appends an item of that name to the list; its number.
template <class List>
std::int32_t append(List* list, const std::string& name)
{
    list->insertitem(list->count + 1);
    list->items[list->count - 1].name = name;
    return list->count;
}

inline void setentry(Tnummatrix& m, std::int32_t i, std::int32_t j, float v)
{
    m.setelement(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j), v);
}
