// editors/itemeditoroutput.h: what the item editor prints (its `outputitem`), written from the
// builders of its pages into an output sink without a window: the header lines of the current
// item and one titled table per page of its kind. Print writes the editor's item with all its
// pages or only the page in view; Print project writes every item of a kind on an editor that
// is never shown. Nothing here switches a page or changes the project.
#pragma once

#include "editors/itemeditor.h"

#include <optional>
#include <string>
#include <vector>

class OutputSink;

// The header lines of the current item: "Process = " + display name, "Description = ", ... by
// kind; for the result views the alternative and the column or stage in view.
std::vector<std::string> itemheaderlines(const ItemEditorPosition& position);

// The pages the kind writes with all pages, in order.
std::vector<FlowPage> outputsections(char kind);

// "Economic inflows", "Economic outflows", "Environmental resources", "Environmental emissions".
const char* sectiontitle(FlowPage page);

// With `allpages` the header, then each section (its title line and its table), the blocks ended
// by the output's end of item (alternatives, processes, industries and the views '2' and '5') or
// an empty line (categories, totals and the views '3' and '6'), nothing after the last. Without
// it only what `activepage` shows: the header on the Name page (an empty `activepage`), else
// that page's section when the kind has the page (an industry also its economic outflows).
// The result views read the solved alternative of the calculation and write nothing of a page
// while it is not solved.
void outputitem(const ItemEditorPosition& position, bool allpages, std::optional<FlowPage> activepage,
                OutputSink& output);
