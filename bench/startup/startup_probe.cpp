// SPDX-License-Identifier: GPL-3.0-or-later
// Starts a program and measures, from the moment of the start, when its window first shows
// painted content on the X server, and its peak memory (VmHWM) after a given time.
// Usage: startup_probe SECONDS "window title" PROGRAM [ARGS...]   (inside an X server)
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include <signal.h>  // NOLINT(modernize-deprecated-headers): POSIX's kill
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Samples the centre pixel of the root window, spawns the program, then polls the window tree
// until a window with the given title is viewable and its centre pixel differs from that sample.
// The sample comes before the spawn, as the new window could otherwise already cover that spot.
// Polling runs to the deadline even after the first paint, so that the memory peak covers the
// whole time.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Searches depth first, testing a child's own title before its descendants, because a window
// manager may wrap a program's window in a frame of its own. The title must match exactly.
std::optional<Window> findWindow(Display* display, Window parent, const std::string& title) {
    Window root = 0, up = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count)) return std::nullopt;
    std::optional<Window> found;
    for (unsigned int i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) && name) {
            if (title == name) found = children[i];
            XFree(name);
        }
        if (!found) found = findWindow(display, children[i], title);
    }
    if (children) XFree(children);
    return found;
}

// Empty until the window is viewable: asking for the image of an unmapped window is an X error,
// which by default ends the client.
std::optional<unsigned long> centrePixel(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return std::nullopt;
    XImage* image =
        XGetImage(display, window, attributes.width / 2, attributes.height / 2, 1, 1, AllPlanes, ZPixmap);
    if (!image) return std::nullopt;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return pixel;
}

long peakMemoryKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    // A line "VmHWM: 10240 kB" gives 10240: strtol starts after the six-character label, skips the
    // blanks and stops at the unit.
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s SECONDS TITLE PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    const double seconds = std::atof(argv[1]);
    const std::string title = argv[2];
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    const int width = DisplayWidth(display, DefaultScreen(display));
    const int height = DisplayHeight(display, DefaultScreen(display));
    XImage* before = XGetImage(display, root, width / 2, height / 2, 1, 1, AllPlanes, ZPixmap);
    const unsigned long background = XGetPixel(before, 0, 0);
    XDestroyImage(before);

    const auto start = Clock::now();
    pid_t pid = 0;
    // The tail of argv is already a null-terminated list: for "startup_probe 5 Minimal ./app -x"
    // the child gets "./app" and "-x". posix_spawn does not search PATH.
    if (posix_spawn(&pid, argv[3], nullptr, nullptr, argv + 3, environ) != 0) {
        std::perror("posix_spawn");
        return 2;
    }
    double painted = -1;
    const auto deadline = start + std::chrono::duration<double>(seconds);
    while (Clock::now() < deadline) {
        if (painted < 0) {
            if (auto window = findWindow(display, root, title)) {
                const auto pixel = centrePixel(display, *window);
                if (pixel && *pixel != background)
                    painted = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            }
        }
        // The short pause keeps the first-frame time fine-grained; after that the loop just waits
        // out the deadline.
        std::this_thread::sleep_for(std::chrono::milliseconds(painted < 0 ? 1 : 50));
    }
    // Read before the signal, since an ended process has no VmHWM line.
    const long peak = peakMemoryKiB(pid);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    XCloseDisplay(display);
    std::printf("%s\tfirst painted frame %.1f ms\tpeak memory %.1f MiB\n", argv[3], painted,
                static_cast<double>(peak) / 1024.0);
    return painted < 0 ? 1 : 0;
}
