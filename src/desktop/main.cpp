#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "desktop/DesktopWindow.h"
#include "desktop/Fonts.h"
#include "desktop/Memory.h"

namespace {

bool haveDisplay() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform) return true;  // the caller chose one (offscreen, say)
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wl && *wl);
}

}  // namespace

int main(int argc, char** argv) {
    // Without a display Qt aborts with a core dump; say so plainly instead.
    if (!haveDisplay()) {
        std::fprintf(stderr,
                     "kusabi: no display found (DISPLAY is not set); "
                     "to try it without a screen, run: xvfb-run make run\n");
        return 2;
    }
    keepLargeBuffersOutOfTheHeap();
    QApplication app(argc, argv);
    // Ties the window to its launcher, for its name and icon in a dock.
    QGuiApplication::setDesktopFileName(QStringLiteral(KUSABI_APP_ID));
    installJapaneseDialogs();
    installFonts();

    DesktopWindow form;
    form.show();
    return app.exec();
}
