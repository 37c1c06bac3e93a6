#include "app/windows.h"

#include "shell/projectforms.h"

// One line per window library, in the order of the layers.
void installwindows()
{
    installprojectwindows();
}
