#include "app/windows.h"

#include "editors/dataform.h"

// One line per window library, in the order of the layers.
void installwindows()
{
    installitemeditor();
}
