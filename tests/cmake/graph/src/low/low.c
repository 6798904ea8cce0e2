/*
 * Returns the 1 that high() and uses_high() hand on unchanged.
 */
#include "low/low.h"
int low(void) { return 1; }
