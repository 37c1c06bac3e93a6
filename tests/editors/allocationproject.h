// tests/editors/allocationproject.h: the editor project with two more multifunctional processes.
// P4 "combined heat and power" (from the editor project) delivers 1 kWh electricity and 2 MJ heat
// from 4 MJ gas. P5 "refinery" delivers 1 kg steel and treats 1 kg scrap (a waste taken in),
// takes 0.5 of the power sector's output and emits 2 kg carbon dioxide. P6 "mill" delivers steel,
// electricity and heat.
#pragma once

#include "model/allocationdata.h"
#include "tests/editors/editorproject.h"

struct AllocationProject : EditorProject {
    AllocationProject()
    {
        editortest::addnames(*processes, {"refinery", "mill"});
        Tprocessdata& pd = *processdata;
        pd.tmatrix.setelement(1, 5, 1);
        pd.tmatrix.setelement(4, 5, -1);
        pd.hmatrix.setelement(1, 5, -0.5F);
        pd.imatrix.setelement(1, 5, 2);
        pd.tmatrix.setelement(1, 6, 1);
        pd.tmatrix.setelement(2, 6, 1);
        pd.tmatrix.setelement(5, 6, 1);
        status->modified = false;
    }

    static void setfactor(char kind, std::int32_t item, std::int32_t p, std::int32_t k, float f, int w = 1)
    {
        const Tallocationdata::Stores set = allocationdata->stores(w);
        writefactor(kind == 'G' ? set.economic : kind == 'I' ? set.industry : set.environmental, item, p, k, f);
    }
};
