// Runs the widget tests inside one QApplication, on the offscreen platform
// unless the caller chose another.
#include <gtest/gtest.h>

#include <QApplication>

#include "desktop/Fonts.h"
#include "support/offline.h"

int main(int argc, char** argv) {
    test_support::offscreen();
    QApplication app(argc, argv);
    installFonts();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
