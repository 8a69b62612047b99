#include "window/Controls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using window::ControlId;
using window::ControlKind;
using window::Controls;

// The controls on their own, with handlers that write what they see into a
// log, so the order of handlers and of the code around them shows.
class ControlsTest : public testing::Test {
protected:
    std::vector<ControlId> allOptions() {
        std::vector<ControlId> v(c.Option1.begin(), c.Option1.end());
        v.insert(v.end(), c.Option2.begin(), c.Option2.end());
        v.insert(v.end(), c.Option3.begin(), c.Option3.end());
        return v;
    }
    std::string name(ControlId id) {
        const window::ControlSpec& s = *c[id].spec;
        return s.index < 0 ? s.name : std::string(s.name) + "(" + std::to_string(s.index) + ")";
    }
    // Every control of the layout logs its own name when its handler runs.
    void logEveryHandler() {
        for (ControlId id = 0; id < ControlId(c.size()); ++id)
            c.onChange(id, [this, id] { log.push_back(name(id)); });
    }
    int selectedCount() {
        int n = 0;
        for (ControlId id : allOptions()) n += c[id].checked;
        return n;
    }

    Controls c;
    std::vector<std::string> log;
};

TEST_F(ControlsTest, TheLayoutHasItsControlsAndOneOptionSelected) {
    EXPECT_EQ(c.size(), window::form1Layout().size());
    int options = 0;
    for (ControlId id = 0; id < ControlId(c.size()); ++id)
        options += c[id].spec->kind == ControlKind::Option;
    EXPECT_EQ(options, 16);
    EXPECT_EQ(allOptions().size(), 16u);
    for (ControlId id : allOptions()) EXPECT_EQ(c[id].spec->kind, ControlKind::Option);
    EXPECT_EQ(c.find("Option1", 7), c.Option1[7]);
    EXPECT_EQ(c.find("Command4"), c.Command4);
    EXPECT_EQ(c.find("Option1", 8), -1);
    EXPECT_EQ(c.find("Line4", 0), -1);  // the canvas's children are overlays
    // As laid out: Example1 selected.
    EXPECT_EQ(c.selectedOption(), c.Option3[0]);
    EXPECT_TRUE(c[c.Option3[0]].checked);
    EXPECT_EQ(selectedCount(), 1);
}

// A handler runs only when the value really changes, whoever changes it.
// Both shells take the keyboard's order and the screen reader's from here:
// every control once, each label read beside what it names.
TEST_F(ControlsTest, TheReadingOrderHoldsEveryControlOnceLabelsBesideTheirControls) {
    const std::vector<ControlId>& order = c.readingOrder();
    std::vector<int> seen(c.size(), 0);
    for (ControlId id : order) ++seen[std::size_t(id)];
    for (ControlId id = 0; id < ControlId(c.size()); ++id)
        EXPECT_EQ(seen[std::size_t(id)], 1) << name(id);

    auto at = [&](ControlId id) {
        return std::find(order.begin(), order.end(), id) - order.begin();
    };
    EXPECT_EQ(at(c.Label1), 0);
    EXPECT_EQ(at(c.Label4[0]) + 1, at(c.Option1[4]));  // 太字, then the thick pens
    EXPECT_EQ(at(c.Label4[1]) + 1, at(c.Option1[0]));  // 細字, then the thin ones
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(at(c.Label3[i]) + 1, at(c.Label5[i]));  // "∠Ａ =", the value, "°"
        EXPECT_EQ(at(c.Label5[i]) + 1, at(c.Label6[i]));
        EXPECT_LT(at(c.Label6[i]), at(c.Check2));
    }
    // The same caption on three rows: what tells them apart is said.
    EXPECT_EQ(c[c.Option1[0]].description, "細字");
    EXPECT_EQ(c[c.Option1[4]].description, "太字");
    EXPECT_EQ(c[c.Option2[0]].description, "直線の色");
    EXPECT_EQ(c[c.Check1[2]].description, "3本目の直線");
}

TEST_F(ControlsTest, AHandlerRunsOnlyOnARealChange) {
    logEveryHandler();
    struct Step {
        const char* what;
        void (*act)(Controls&);
        std::vector<std::string> runs;
    };
    const Step steps[] = {
        {"tick a box", [](Controls& c) { c.setChecked(c.Check3, true); }, {"Check3"}},
        {"tick it again", [](Controls& c) { c.setChecked(c.Check3, true); }, {}},
        {"untick it", [](Controls& c) { c.setChecked(c.Check3, false); }, {"Check3"}},
        {"untick it again", [](Controls& c) { c.setChecked(c.Check3, false); }, {}},
        {"the learner unticks it", [](Controls& c) { c.userSetChecked(c.Check3, false); }, {}},
        {"the learner ticks it", [](Controls& c) { c.userSetChecked(c.Check3, true); }, {"Check3"}},
        {"select a pen", [](Controls& c) { c.select(c.Option1[2]); }, {"Option1(2)"}},
        {"select it again", [](Controls& c) { c.select(c.Option1[2]); }, {}},
        {"the learner selects it", [](Controls& c) { c.activate(c.Option1[2]); }, {}},
        {"set it selected", [](Controls& c) { c.setChecked(c.Option1[2], true); }, {}},
        {"the learner sets it selected",
         [](Controls& c) { c.userSetChecked(c.Option1[2], true); },
         {}},
        {"another one takes the selection",
         [](Controls& c) { c.select(c.Option2[1]); },
         {"Option2(1)"}},  // the one that lost it runs nothing
        {"a button, clicked", [](Controls& c) { c.click(c.Command4); }, {"Command4"}},
        {"and clicked again", [](Controls& c) { c.click(c.Command4); }, {"Command4"}},
        {"looks change, values do not",
         [](Controls& c) {
             c.setVisible(c.Check3, false);
             c.setEnabled(c.Option1[0], false);
             c.setBold(c.Command3, true);
             c.setCaption(c.Label5[0], " 99");
         },
         {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        log.clear();
        step.act(c);
        EXPECT_EQ(log, step.runs);
    }
}

// The handler runs at once, inside the code that changed the value, and
// sees the new value; that code goes on when it returns. A handler that
// changes another control runs that one's handler nested in its own.
TEST_F(ControlsTest, HandlersRunNestedInsideTheChange) {
    c.onChange(c.Check1[0], [this] {
        log.push_back(std::string("box 1 sees ") + (c[c.Check1[0]].checked ? "ticked" : "clear"));
        c.select(c.Option2[3]);
        log.push_back("box 1 goes on");
    });
    c.onChange(c.Option2[3], [this] {
        log.push_back("black runs");
        log.push_back(std::string("selected is black: ") +
                      (c.selectedOption() == c.Option2[3] ? "yes" : "no"));
        log.push_back(std::string("Example1 lost it: ") + (c[c.Option3[0]].checked ? "no" : "yes"));
        c.setChecked(c.Check1[1], true);
    });
    c.onChange(c.Check1[1], [this] { log.push_back("box 2 runs"); });

    log.push_back("before");
    c.setChecked(c.Check1[0], true);
    log.push_back("after");

    const std::vector<std::string> want = {
        "before",
        "box 1 sees ticked",
        "black runs",
        "selected is black: yes",
        "Example1 lost it: yes",
        "box 2 runs",
        "box 1 goes on",
        "after",
    };
    EXPECT_EQ(log, want);
}

// The sixteen option buttons of the three arrays form one group: each
// selection clears the one before, whichever array it was in.
TEST_F(ControlsTest, TheSixteenOptionsFormOneGroup) {
    logEveryHandler();
    ControlId before = c.selectedOption();
    // Each in turn, and back across the arrays.
    std::vector<ControlId> order = allOptions();
    order.push_back(c.Option1[0]);
    order.push_back(c.Option3[3]);
    order.push_back(c.Option2[0]);
    for (ControlId pick : order) {
        SCOPED_TRACE(name(pick));
        log.clear();
        c.activate(pick);
        EXPECT_EQ(log, std::vector<std::string>{name(pick)});
        EXPECT_EQ(c.selectedOption(), pick);
        EXPECT_TRUE(c[pick].checked);
        EXPECT_FALSE(c[before].checked);
        EXPECT_EQ(selectedCount(), 1);
        before = pick;
    }
}

// The learner's click: a box toggles, an option becomes selected, a button
// clicks, a label does nothing. An option cannot be cleared by the learner.
TEST_F(ControlsTest, ActivateIsTheLearnersClick) {
    logEveryHandler();
    c.activate(c.Check2);
    EXPECT_TRUE(c[c.Check2].checked);
    c.activate(c.Check2);
    EXPECT_FALSE(c[c.Check2].checked);
    EXPECT_EQ(log, (std::vector<std::string>{"Check2", "Check2"}));

    log.clear();
    c.activate(c.Option1[5]);
    c.activate(c.Option1[5]);
    EXPECT_TRUE(c[c.Option1[5]].checked);
    EXPECT_EQ(log, std::vector<std::string>{"Option1(5)"});

    log.clear();
    c.activate(c.Command6);
    c.activate(c.Command6);
    c.activate(c.Label1);
    EXPECT_EQ(log, (std::vector<std::string>{"Command6", "Command6"}));

    log.clear();
    c.takeChanges();
    c.userSetChecked(c.Option1[5], false);
    EXPECT_TRUE(c[c.Option1[5]].checked);
    EXPECT_EQ(c.selectedOption(), c.Option1[5]);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(c.takeChanges().empty());
}

// A shell learns what to redraw: each changed control once, in the order
// of its first change, and nothing that was set to the value it had.
TEST_F(ControlsTest, TakeChangesListsEachChangedControlOnce) {
    EXPECT_TRUE(c.takeChanges().empty());  // nothing since construction

    c.setCaption(c.Label5[2], " 1");
    c.setBold(c.Command3, true);
    c.setCaption(c.Label5[2], " 2");  // changed again: still listed once, first
    c.select(c.Option1[4]);           // Example1 loses the selection
    c.setCaption(c.Label5[1], " 35");
    c.setVisible(c.Command3, false);
    c.setEnabled(c.Check2, true);                 // already enabled
    c.setCaption(c.Label1, c[c.Label1].caption);  // the caption it has
    c.click(c.Command1);                          // a click changes no value
    c.setChecked(c.Check1[4], true);
    c.setChecked(c.Check1[4], true);

    const std::vector<ControlId> want = {c.Label5[2],  c.Command3,  c.Option3[0],
                                         c.Option1[4], c.Label5[1], c.Check1[4]};
    EXPECT_EQ(c.takeChanges(), want);
    EXPECT_TRUE(c.takeChanges().empty());

    // Listed afresh after a look.
    c.setEnabled(c.Command3, false);
    c.setVisible(c.Label5[2], false);
    c.setCaption(c.Command3, "x");
    EXPECT_EQ(c.takeChanges(), (std::vector<ControlId>{c.Command3, c.Label5[2]}));
    EXPECT_TRUE(c.takeChanges().empty());
}

// Changes made by handlers are listed too, in the order they happened.
TEST_F(ControlsTest, ChangesMadeByHandlersAreListed) {
    c.onChange(c.Command5, [this] {
        c.setBold(c.Command5, true);
        c.select(c.Option2[3]);
    });
    c.onChange(c.Option2[3], [this] { c.setEnabled(c.Option2[0], false); });
    c.activate(c.Command5);
    EXPECT_EQ(c.takeChanges(),
              (std::vector<ControlId>{c.Command5, c.Option3[0], c.Option2[3], c.Option2[0]}));
}

}  // namespace
