/* Declares high() without includes; bridge.h and relay.h pass it on. */
int high(void);
