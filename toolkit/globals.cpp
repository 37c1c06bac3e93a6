/*
 * Defines the program-wide settings for number texts and names, with starting values.
 */
#include "toolkit/globals.h"

int digits = 3;
char DecimalSeparator = '.';
bool allowforeign = false;
