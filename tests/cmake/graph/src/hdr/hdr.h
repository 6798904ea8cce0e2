/* Static inline, so each including source gets its own copy. */
static inline int hdr(void) { return 3; }
