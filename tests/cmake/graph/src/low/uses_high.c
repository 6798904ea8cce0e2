/*
 * Calls up into high(), which itself calls low(), giving 1.
 */
#include "high/high.h"
int uses_high(void) { return high(); }
