/*
 * Passes high() on to whoever includes it, besides declaring bridge().
 */
#include "high/high.h"
int bridge(void);
