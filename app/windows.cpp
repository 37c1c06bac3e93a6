#include "app/windows.h"

#include "editors/flowdialogs.h"

// One line per window library, in the order of the layers.
void installwindows()
{
    installflowdialogs();
}
