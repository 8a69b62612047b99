// Starts a program on the X display and prints the milliseconds from the
// start to the first frame it puts on the screen whole: the moment the X
// server has been sent pixels covering a WIDTH x HEIGHT window of the
// program's. The program is left running; its process id is printed after
// the time, so the caller can read its memory and end it.
//
// usage: first-frame WIDTH HEIGHT PROGRAM [ARGS...]
// prints: "MILLISECONDS PID", or "timeout PID" after ten seconds
//
// It watches the screen through the DAMAGE extension: every drawing on
// any window is reported with its rectangle, as soon as the server has
// carried it out, without polling and without reading the screen back.
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: first-frame WIDTH HEIGHT PROGRAM [ARGS...]\n");
        return 2;
    }
    const int width = atoi(argv[1]), height = atoi(argv[2]);
    Display* d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "first-frame: no X display\n");
        return 1;
    }
    int event_base, error_base;
    if (!XDamageQueryExtension(d, &event_base, &error_base)) {
        fprintf(stderr, "first-frame: the X server has no DAMAGE extension\n");
        return 1;
    }
    // The root window's damage takes in every window drawn on the screen;
    // its children's creation and mapping tell which window is the
    // program's.
    const Window root = DefaultRootWindow(d);
    XSelectInput(d, root, SubstructureNotifyMask);
    XDamageCreate(d, root, XDamageReportRawRectangles);
    // What the screen did before (the root repainted where an earlier
    // program's window was) is not the program's.
    XSync(d, True);
    for (double until = now_ms() + 50; now_ms() < until;) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
        }
        usleep(2000);
    }

    const double start = now_ms();
    const pid_t pid = fork();
    if (pid == 0) {
        // Its output is not ours: the caller reads ours to its end.
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        execvp(argv[3], argv + 3);
        _exit(127);
    }
    // The area of full-width bands drawn so far: the frame is whole once
    // they cover width x height.
    long covered = 0;
    Window window = 0;
    int mapped = 0;
    const double deadline = start + 10000;
    while (now_ms() < deadline) {
        if (!XPending(d)) {
            struct pollfd p = {ConnectionNumber(d), POLLIN, 0};
            poll(&p, 1, 5);
            continue;
        }
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == CreateNotify && e.xcreatewindow.width == width &&
            e.xcreatewindow.height == height && !window)
            window = e.xcreatewindow.window;
        if (e.type == MapNotify && window && e.xmap.window == window) mapped = 1;
        if (e.type != event_base + XDamageNotify || !mapped) continue;
        const XDamageNotifyEvent* n = (const XDamageNotifyEvent*)&e;
        // A frame of the window arrives as one large image, or as a few
        // bands of it; a caret or a small repaint does not count.
        if (n->area.width >= width && n->area.height >= height) {
            covered = (long)width * height;
        } else if (n->area.width >= width) {
            covered += (long)n->area.width * n->area.height;
        }
        if (covered >= (long)width * height) {
            printf("%.1f %d\n", now_ms() - start, (int)pid);
            return 0;
        }
    }
    printf("timeout %d\n", (int)pid);
    return 0;
}
