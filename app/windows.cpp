#include "app/windows.h"

#include "exchange/importform.h"

// One line per window library, in the order of the layers.
void installwindows()
{
    installimportwindow();
}
