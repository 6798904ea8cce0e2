/* Gives a fixed 2 and needs no header to compile. */
int bridge(void) { return 2; }
