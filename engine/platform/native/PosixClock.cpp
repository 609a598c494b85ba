// The high-resolution counter (the monotonic clock in nanoseconds) and sleeping.

#include "platform/native/NativeTestSeam.h"

#include <cerrno>
#include <ctime>

namespace tessera
{
namespace native
{
namespace
{

const int64_t nanosecondsPerSecond = 1000000000;
const long NANOSECONDS_PER_MILLISECOND = 1000000;

} // namespace

int64_t queryPerformanceCounter()
{
    if (overrides().counter)
        return overrides().counter();
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * nanosecondsPerSecond + now.tv_nsec;
}

int64_t queryPerformanceFrequency()
{
    if (overrides().frequency)
        return overrides().frequency();
    return nanosecondsPerSecond;
}

void sleep(unsigned int milliseconds)
{
    if (overrides().sleep)
    {
        overrides().sleep(milliseconds);
        return;
    }
    timespec duration;
    duration.tv_sec = milliseconds / 1000;
    duration.tv_nsec = static_cast<long>(milliseconds % 1000) * NANOSECONDS_PER_MILLISECOND;
    // A signal cuts the sleep short; the rest is slept.
    while (nanosleep(&duration, &duration) != 0 && errno == EINTR)
    {
    }
}

} // namespace native
} // namespace tessera
