// toolkit/globals.h: the number-format state every number text of the program follows.
#pragma once

// Significant digits of number texts; 3 at start, changed by Increase and Decrease digits.
extern int digits;

// The decimal separator of number texts: "." at start whatever the system locale; the
// program options may switch it to ",". The project file always uses ".".
extern char DecimalSeparator;

// Whether names may hold characters outside plain ASCII.
extern bool allowforeign;
