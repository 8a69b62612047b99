#pragma once

// For programs that drive the real window outside the gtest main (the
// fuzzer, the soak) and for tests that print: Qt's offscreen platform, a
// private runtime folder, and a print service that cannot be reached, so
// nothing ever reaches a real printer.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cstdlib>
#include <string>

namespace test_support {

// A loopback port that nothing listens on: taken from the kernel, then
// released.
inline int closedLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    bind(fd, reinterpret_cast<sockaddr*>(&a), size);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
    close(fd);
    return ntohs(a.sin_port);
}

// Before anything asks for a printer.
inline void withoutPrintService() {
    setenv("CUPS_SERVER", ("127.0.0.1:" + std::to_string(closedLoopbackPort())).c_str(), 1);
    unsetenv("PRINTER");
    unsetenv("LPDEST");
}

// Before the QApplication is made: Qt's offscreen platform unless the
// caller chose another, and a private runtime folder of this user's.
inline void offscreen() {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        const QString dir = QDir::tempPath() + "/kusabi-test-runtime-" + QString::number(getuid());
        QDir().mkpath(dir);
        QFile::setPermissions(
            dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        setenv("XDG_RUNTIME_DIR", dir.toLocal8Bit().constData(), 1);
    }
}

inline void offscreenWithoutPrinter() {
    offscreen();
    withoutPrintService();
}

}  // namespace test_support
