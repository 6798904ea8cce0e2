/* Declares low(), which high.c needs for its call. */
int low(void);
