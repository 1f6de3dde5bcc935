/*
 * Reads the terminal settings, marks both speeds as arbitrary and writes them back.
 */
#include "platform/serialspeed.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cerrno>

int SetArbitrarySerialSpeed(int fd, int baud)
{
    struct termios2 tio;
    if (::ioctl(fd, TCGETS2, &tio) != 0)
        return errno;
    // Clears the rate code of both directions, so BOTHER alone selects the numbers in c_ispeed and
    // c_ospeed.
    tio.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    tio.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    tio.c_ispeed = static_cast<speed_t>(baud);
    tio.c_ospeed = static_cast<speed_t>(baud);
    if (::ioctl(fd, TCSETS2, &tio) != 0)
        return errno;
    return 0;
}
