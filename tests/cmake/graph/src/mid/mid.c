/* Stands alone: it includes nothing, calls nothing and returns 0. */
int mid(void) { return 0; }
