#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "window/Layout.h"

namespace window {

using ControlId = int;

// One control of the window: what the layout gave it and what the handlers
// have set since. Captions are UTF-8.
struct Control {
    const ControlSpec* spec;
    std::string caption;
    bool visible = true;
    bool enabled = true;
    bool checked = false;  // a ticked box, or the selected option button
    bool bold = false;
    // What tells apart controls of one caption (the three 赤 buttons) to
    // assistive technology; empty for most.
    std::string description{};
};

// Every control of the layout table as a plain record, and the one rule of
// their handlers: a handler runs when the control's value really changes,
// whether the learner or the program changed it, at once and nested inside
// the code that changed it; a value the control already has runs nothing.
// All sixteen option buttons form one group with at most one selected.
// A shell learns what changed since it last looked from takeChanges().
class Controls {
public:
    Controls();

    ControlId Label1, Command1, Command2, Command3, Command4, Command5, Command6, Check2, Check3;
    std::array<ControlId, 8> Option1;  // pens: 0..3 thin, 4..7 thick
    std::array<ControlId, 4> Option2;  // line colours
    std::array<ControlId, 4> Option3;  // worked examples
    std::array<ControlId, 5> Check1;   // straight-line slots
    std::array<ControlId, 2> Label4;
    std::array<ControlId, 4> Label3, Label5, Label6;

    std::size_t size() const { return c_.size(); }
    const Control& operator[](ControlId id) const { return c_[std::size_t(id)]; }
    // -1 when the layout has no such control.
    ControlId find(const char* name, int index = -1) const;

    void setVisible(ControlId id, bool v);
    void setEnabled(ControlId id, bool v);
    void setBold(ControlId id, bool v);
    void setCaption(ControlId id, const std::string& text);

    // The handler of a control: for an option button it runs when the button
    // becomes selected, for a check box when its tick changes either way, for
    // a command button on every click.
    void onChange(ControlId id, std::function<void()> handler);
    void select(ControlId option);
    void setChecked(ControlId box, bool ticked);
    void click(ControlId button);

    // What the learner did to a control, as a shell reports it: a click
    // (mouse, Space, a tap) or a value set directly (an accessibility
    // client's toggle). An option button cannot be cleared by the learner;
    // a hidden or disabled control does nothing.
    void activate(ControlId id);
    void userSetChecked(ControlId id, bool checked);

    ControlId selectedOption() const { return selected_; }

    // Every control in reading order: the top row left to right, each pair
    // of rows of small buttons upper row first, then the right-hand column
    // top to bottom. The keyboard visits them in this order, skipping the
    // labels; a screen reader reads the labels where they stand in it.
    const std::vector<ControlId>& readingOrder() const { return order_; }
    // The canvas 作図面 stands in that order before this control: after the
    // top row and its buttons, before the right-hand column.
    ControlId canvasBefore() const { return Label3[0]; }

    // The controls changed since the last call, each once, in the order of
    // their first change. Valid until the next call.
    const std::vector<ControlId>& takeChanges();

private:
    void touched(ControlId id);

    std::vector<Control> c_;
    std::vector<std::function<void()>> handlers_;
    std::vector<std::uint8_t> pending_;
    std::vector<ControlId> changes_, taken_;
    ControlId selected_ = -1;
    std::vector<ControlId> order_;
};

}  // namespace window
