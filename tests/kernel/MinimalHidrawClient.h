#ifndef ORVANTIX_TESTS_KERNEL_MINIMAL_HIDRAW_CLIENT_H
#define ORVANTIX_TESTS_KERNEL_MINIMAL_HIDRAW_CLIENT_H
/* The least any program can do to ask the keyboard something over hidraw: one write() and one
   blocking read() on the node, no library and no threads. The yardstick for the program's own
   transport on the same node. */

#ifdef __cplusplus
extern "C" {
#endif

/* A descriptor for `node`, or -1. */
int minimal_hidraw_open(const char* node);
/* Asks for the information block once; 1 when its answer came back. */
int minimal_hidraw_round_trip(int fd);

#ifdef __cplusplus
}
#endif

#endif
