/*
 * Gets high() declared only through relay.h, which includes high/high.h.
 */
#include "relay/relay.h"
int uses_relay(void) { return high(); }
