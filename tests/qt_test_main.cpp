// Runs the widget tests inside one QApplication, on the offscreen platform
// unless the caller chose another.
#include <QApplication>
#include <QDir>

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/Fonts.h"

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        const QString dir = QDir::tempPath() + "/kusabi-test-runtime";
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        setenv("XDG_RUNTIME_DIR", dir.toLocal8Bit().constData(), 1);
    }
    QApplication app(argc, argv);
    installFonts();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
