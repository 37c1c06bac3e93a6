// tests/editors/metainfowindows.h: the meta-information editors' hooks installed for one test and
// taken out again, so that the item editor's "Edit ...", the Edit flow dialog's View and the model's
// editreference open the real windows.
#pragma once

#include "editors/dataform.h"
#include "editors/editflowform.h"
#include "editors/metainfoform.h"
#include "model/ilcdreference.h"
#include "tests/editors/metafixture.h"

struct InstalledMetaEditors {
    DataFormHooks hooks = dataformhooks();
    FlowMetaInformationEditor flow = setflowmetainformationeditor({});
    ReferenceDialog reference = setreferencedialog({});

    InstalledMetaEditors() { installmetainformationeditors(); }
    ~InstalledMetaEditors()
    {
        setdataformhooks(hooks);
        setflowmetainformationeditor(flow);
        setreferencedialog(reference);
    }
    InstalledMetaEditors(const InstalledMetaEditors&) = delete;
    InstalledMetaEditors& operator=(const InstalledMetaEditors&) = delete;
};
