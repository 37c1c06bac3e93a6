#include "app/windows.h"

// One line per window library, in the order of the layers.
void installwindows()
{
}
