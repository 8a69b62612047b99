#pragma once

namespace window {
class Form1;
}

namespace commands {

// The "angle" box, which shows or hides the four angle rows, and the four
// worked examples listed under it.
class AnglePanel {
public:
    explicit AnglePanel(window::Form1& form) : f_(form) {}

    void Check2Click();
    void Option3Click(int index);

    struct Preset {
        double ax, ay, dx;
        float dy;
    };
    static constexpr Preset kExamples[4] = {
        {598, 155, 563, 351},
        {564, 117, 563, 351},
        {566, 234, 541, 368},
        {325, 114, 592, 339},
    };

private:
    void setRowsVisible(bool visible);
    window::Form1& f_;
};

}  // namespace commands
