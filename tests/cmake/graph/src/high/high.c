/*
 * Gets its result from low(), so linking high() needs low().
 */
#include "high/high.h"

#include "low/low.h"
int high(void) { return low(); }
