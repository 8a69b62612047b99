#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "pointer_fixture.h"

namespace pointer_test {
namespace {

// The keyboard still works the buttons: Space switches each tool on and off.
TEST_F(PointerTest, SpaceStillSwitchesTheTools) {
    QTest::keyClick(c().Command3, Qt::Key_Space);
    EXPECT_EQ(s().memoMode, 1);
    QTest::keyClick(c().Command5, Qt::Key_Space);
    EXPECT_EQ(s().lineMode, 1);
    EXPECT_EQ(s().memoMode, 0);
    QTest::keyClick(c().Command5, Qt::Key_Space);
    EXPECT_EQ(s().lineMode, 0);
}

}  // namespace
}  // namespace pointer_test
