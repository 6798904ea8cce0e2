/*
 * Returns 3 through an inline function, with nothing to link.
 */
#include "hdr/hdr.h"
int uses_hdr(void) { return hdr(); }
