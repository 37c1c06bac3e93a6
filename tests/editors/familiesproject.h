// tests/editors/familiesproject.h: the editor project with three families of its two categories
// (climate change, resource depletion) and a third category, "acidification", in none of them.
// F1 "Alpha" selects climate change and resource depletion with totals 4 and 0 (undefined) and
// weights 2 and 3; F2 "Beta" selects nothing; F3 "Gamma" selects climate change and normalises
// by total set T1.
#pragma once

#include "tests/editors/editorproject.h"

struct FamiliesProject : EditorProject {
    FamiliesProject()
    {
        editortest::addnames(*categories, {"acidification"});
        editortest::addnames(*families, {"Alpha", "Beta", "Gamma"});
        Tfamilydata& fd = *familydata;
        fd.categoryselect.setelement(1, 1, true);
        fd.categoryselect.setelement(1, 2, true);
        fd.totalmatrix.setelement(1, 1, 4);
        fd.weightmatrix.setelement(1, 1, 2);
        fd.weightmatrix.setelement(1, 2, 3);
        fd.categoryselect.setelement(3, 1, true);
        families->item(3).totalset = 1;
        status->modified = false;
    }
};
