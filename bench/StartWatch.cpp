// Start-up as a user waits for it: starts a program, watches the X server for its
// top-level window whose title holds the given text to be mapped, then waits until the
// program is idle (its processor time still for a while) and prints, as one JSON object,
// the wall time from exec to the window mapped, the processor time (user and system) to
// that idle point, to the microsecond, and the resident memory there; then ends the program.
//   orbelain_startwatch TITLE COMMAND [ARGS...]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// utime + stime of a process in milliseconds, -1 when it is gone.
double cpuMs(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return -1;
    // The command name may hold spaces: the fields start after its closing parenthesis.
    const size_t close = line.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::strtoull(field.c_str(), nullptr, 10);
        if (i == 15)
            stime = std::strtoull(field.c_str(), nullptr, 10);
    }
    return double(utime + stime) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

long residentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

std::string windowTitle(xcb_connection_t *c, xcb_window_t window, xcb_atom_t netName,
                        xcb_atom_t utf8)
{
    for (const auto &[atom, type] :
         {std::pair{netName, utf8},
          std::pair{xcb_atom_t(XCB_ATOM_WM_NAME), xcb_atom_t(XCB_ATOM_STRING)}}) {
        xcb_get_property_reply_t *reply =
            xcb_get_property_reply(c, xcb_get_property(c, 0, window, atom, type, 0, 1024), nullptr);
        if (!reply)
            continue;
        const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> owned(reply,
                                                                                    &std::free);
        const int length = xcb_get_property_value_length(reply);
        if (length > 0)
            return std::string(static_cast<const char *>(xcb_get_property_value(reply)),
                               size_t(length));
    }
    return std::string();
}

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t a = reply->atom;
    std::free(reply);
    return a;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fputs("usage: orbelain_startwatch TITLE COMMAND [ARGS...]\n", stderr);
        return 2;
    }
    const std::string title = argv[1];
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fputs("orbelain_startwatch: no X display\n", stderr);
        return 2;
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t netName = atom(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    xcb_flush(c);

    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child < 0)
        return 2;
    if (child == 0) {
        execvp(argv[2], argv + 2);
        std::perror("orbelain_startwatch: exec");
        _exit(127);
    }

    double mappedMs = -1;
    const double timeoutMs = 600000;
    pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
    while (mappedMs < 0 && msSince(start) < timeoutMs) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            std::fputs("orbelain_startwatch: the program ended before its window showed\n", stderr);
            return 1;
        }
        poll(&fd, 1, 20);
        while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
            if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY && mappedMs < 0) {
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                if (windowTitle(c, map->window, netName, utf8).find(title) != std::string::npos)
                    mappedMs = msSince(start);
            }
            std::free(event);
        }
    }
    double cpu = cpuMs(child);
    long rss = residentKiB(child);
    double idleMs = -1;
    if (mappedMs >= 0) {
        // Idle: no processor time spent for 500 ms (sampled every 50 ms).
        double stillSince = msSince(start);
        while (msSince(start) < timeoutMs) {
            usleep(50000);
            const double now = cpuMs(child);
            if (now < 0)
                break;
            if (now > cpu) {
                cpu = now;
                stillSince = msSince(start);
                continue;
            }
            rss = residentKiB(child);
            if (msSince(start) - stillSince >= 500) {
                idleMs = stillSince;
                break;
            }
        }
    }
    // Ended at once, so that the processor time the kernel reports for it (to the
    // microsecond, where /proc counts in ticks of 10 ms) is its time to the idle point.
    kill(child, SIGKILL);
    int status = 0;
    rusage usage{};
    double systemMs = -1;
    long pageFaults = -1;
    if (wait4(child, &status, 0, &usage) == child && mappedMs >= 0) {
        cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
              double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
        // The kernel's share and the pages first touched tell a program that maps and
        // touches more from one that computes more.
        systemMs = double(usage.ru_stime.tv_sec) * 1000.0 + double(usage.ru_stime.tv_usec) / 1000.0;
        pageFaults = usage.ru_minflt + usage.ru_majflt;
    }
    xcb_disconnect(c);
    // idleMs: when the processor time last grew, within one sampling step.
    std::printf("{\"mappedMs\":%.1f,\"idleMs\":%.1f,\"idleCpuMs\":%.1f,\"idleSystemMs\":%.1f,"
                "\"pageFaults\":%ld,\"idleResidentKiB\":%ld,\"ok\":%s}\n",
                mappedMs, idleMs, cpu, systemMs, pageFaults, rss, mappedMs >= 0 ? "true" : "false");
    return mappedMs >= 0 ? 0 : 1;
}
