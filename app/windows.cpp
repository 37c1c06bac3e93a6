#include "app/windows.h"

#include "editors/matrixviewerform.h"

// One line per window library, in the order of the layers.
void installwindows()
{
    installmatrixviewer();
}
