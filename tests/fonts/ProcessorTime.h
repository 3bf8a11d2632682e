#pragma once

#include <QtGlobal>

#include <time.h>

// Speed bounds are set on the processor time this process spends rather than on the clock
// on the wall: on a loaded machine the wall clock also counts the time other processes
// held the processor, which says nothing of our own work.
namespace ProcessorTime {

// Whether the address sanitizer is on; it slows everything down.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool underSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool underSanitizer = true;
#else
constexpr bool underSanitizer = false;
#endif
#else
constexpr bool underSanitizer = false;
#endif

// The bound on a step's processor time: 10 s under the sanitizer, normalMs otherwise.
constexpr qint64 limitMs(qint64 normalMs)
{
    return underSanitizer ? 10000 : normalMs;
}

// The wall clock still bounds a step, loosely, for the time spent waiting rather than
// working (a blocking read, a sleep), which the processor time does not count: 10 s, a
// minute under the sanitizer.
constexpr qint64 wallLimitMs(qint64 processorLimitMs)
{
    return qMax<qint64>(10000, 6 * processorLimitMs);
}

// The processor time this process has spent, in nanoseconds, or -1.
inline qint64 processorNs()
{
    timespec t{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) != 0)
        return -1;
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The same in milliseconds, or -1.
inline qint64 processorMs()
{
    const qint64 ns = processorNs();
    return ns < 0 ? -1 : ns / 1000000;
}

} // namespace ProcessorTime
