// The table of raw input sequences played on the core window, as a shell
// reports them: every expectation in it holds.
#include "support/input_table.h"

#include <gtest/gtest.h>

namespace {

std::vector<test_support::InputCase> table() {
    static const auto cases = test_support::readInputTable(KUSABI_INPUT_TABLE);
    return cases;
}

class InputTableTest : public testing::TestWithParam<test_support::InputCase> {};

TEST_P(InputTableTest, EveryExpectationHolds) {
    test_support::InputPlayer player;
    int checked = 0;
    for (const auto& step : GetParam().steps) {
        EXPECT_EQ(player.play(step), "");
        checked += step.words[0] == "expect";
    }
    EXPECT_GT(checked, 0) << "a case that expects nothing";
}

TEST(InputTable, HasEveryCase) {
    EXPECT_GE(table().size(), 12u) << KUSABI_INPUT_TABLE;
}

std::string caseName(const testing::TestParamInfo<test_support::InputCase>& info) {
    std::string name;
    for (char ch : info.param.name) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return std::to_string(info.index) + "_" + name.substr(0, 60);
}

INSTANTIATE_TEST_SUITE_P(Cases, InputTableTest, testing::ValuesIn(table()), caseName);

}  // namespace
