#include <gtest/gtest.h>

#include "support/core_window.h"

namespace {

using test_support::CoreWindowTest;

// Placeholder until the window's tests arrive: start-up leaves only 黒
// selected of the sixteen option buttons.
TEST_F(CoreWindowTest, StartUpSelectsBlackOnly) {
    int selected = 0;
    for (window::ControlId id = 0; id < window::ControlId(c().size()); ++id)
        if (control(id).spec->kind == window::ControlKind::Option && control(id).checked) ++selected;
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(c().selectedOption(), c().Option2[3]);
    EXPECT_EQ(control(c().Label5[3]).caption, test_support::shownAs(132));
}

}  // namespace
