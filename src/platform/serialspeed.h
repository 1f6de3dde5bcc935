#pragma once
// Serial speeds outside the standard termios rates. Kept in a file of its own
// because the kernel's termios2 header cannot share a translation unit with
// the C library's <termios.h>.

// Sets input and output speed of the open terminal fd to baud through the
// kernel's arbitrary-rate interface. Returns 0 or the errno of the failure.
int SetArbitrarySerialSpeed(int fd, int baud);
