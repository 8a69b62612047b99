/*
 * Builds the window's control records from the layout table and carries out changes to them. A
 * change that differs from the held value is written to the record, queued through touched(), and,
 * for option buttons and check boxes, passed to the control's handler. What the learner does is
 * first checked against visibility and enabled state, then takes the same select, setChecked and
 * click paths as the program's own calls. A shell collects the queued ids with takeChanges().
 */
#include "window/Controls.h"

#include <cstring>
#include <string>
#include <utility>

namespace window {

Controls::Controls() {
    const auto& layout = form1Layout();
    c_.reserve(layout.size());
    for (const ControlSpec& s : layout) {
        // The record points into the layout table, so that table must outlive this object.
        c_.push_back(Control{&s, s.caption});
        c_.back().bold = s.font.bold;
    }
    // Handlers and pending flags are indexed by control id, in step with the records.
    handlers_.resize(c_.size());
    pending_.assign(c_.size(), 0);
    // An id is queued at most once at a time, so neither list outgrows this space.
    changes_.reserve(c_.size());
    taken_.reserve(c_.size());

    // An id is the control's position in the layout table. The descriptions set below index with
    // these ids unchecked, so those names must be in the layout.
    auto get = [this](const char* name, int index = -1) { return find(name, index); };
    Label1 = get("Label1");
    Command1 = get("Command1");
    Command2 = get("Command2");
    Command3 = get("Command3");
    Command4 = get("Command4");
    Command5 = get("Command5");
    Command6 = get("Command6");
    Check2 = get("Check2");
    Check3 = get("Check3");
    for (int i = 0; i < 8; ++i) Option1[std::size_t(i)] = get("Option1", i);
    for (int i = 0; i < 4; ++i) {
        Option2[std::size_t(i)] = get("Option2", i);
        Option3[std::size_t(i)] = get("Option3", i);
        Label3[std::size_t(i)] = get("Label3", i);
        Label5[std::size_t(i)] = get("Label5", i);
        Label6[std::size_t(i)] = get("Label6", i);
    }
    for (int i = 0; i < 5; ++i) Check1[std::size_t(i)] = get("Check1", i);
    for (int i = 0; i < 2; ++i) Label4[std::size_t(i)] = get("Label4", i);
    for (int i = 0; i < 4; ++i) {
        c_[std::size_t(Option2[std::size_t(i)])].description = "直線の色";
        c_[std::size_t(Option1[std::size_t(i)])].description = "細字";
        c_[std::size_t(Option1[std::size_t(i + 4)])].description = "太字";
    }
    for (int i = 0; i < 5; ++i)
        c_[std::size_t(Check1[std::size_t(i)])].description = std::to_string(i + 1) + "本目の直線";

    // The thick pens, 4 to 7, come before the thin ones, 0 to 3. Label3[0] must stay in this list,
    // since canvasBefore() uses it to place the canvas.
    order_ = {Label1, Command5};
    order_.insert(order_.end(), Option2.begin(), Option2.end());
    order_.insert(order_.end(), Check1.begin(), Check1.end());
    order_.insert(order_.end(), {Command3, Label4[0]});
    order_.insert(order_.end(), Option1.begin() + 4, Option1.end());
    order_.push_back(Label4[1]);
    order_.insert(order_.end(), Option1.begin(), Option1.begin() + 4);
    order_.insert(order_.end(), {Command1, Command4});
    for (std::size_t i = 0; i < 4; ++i)
        order_.insert(order_.end(), {Label3[i], Label5[i], Label6[i]});
    order_.push_back(Check2);
    order_.insert(order_.end(), Option3.begin(), Option3.end());
    order_.insert(order_.end(), {Check3, Command6, Command2});

    // As laid out; start-up moves the selection.
    selected_ = Option3[0];
    // Set directly rather than through select(), so nothing is queued: a shell has to read the
    // first state from the records.
    c_[std::size_t(selected_)].checked = true;
}

ControlId Controls::find(const char* name, int index) const {
    for (std::size_t i = 0; i < c_.size(); ++i)
        if (c_[i].spec->index == index && std::strcmp(c_[i].spec->name, name) == 0)
            return ControlId(i);
    return -1;
}

// The flag keeps an id from being queued twice: hiding and then showing a control before the shell
// looks leaves one entry, and the record holds the final state.
void Controls::touched(ControlId id) {
    if (pending_[std::size_t(id)]) return;
    pending_[std::size_t(id)] = 1;
    changes_.push_back(id);
}

void Controls::setVisible(ControlId id, bool v) {
    Control& c = c_[std::size_t(id)];
    if (c.visible == v) return;
    c.visible = v;
    touched(id);
}

void Controls::setEnabled(ControlId id, bool v) {
    Control& c = c_[std::size_t(id)];
    if (c.enabled == v) return;
    c.enabled = v;
    touched(id);
}

void Controls::setBold(ControlId id, bool v) {
    Control& c = c_[std::size_t(id)];
    if (c.bold == v) return;
    c.bold = v;
    touched(id);
}

void Controls::setCaption(ControlId id, const std::string& text) {
    Control& c = c_[std::size_t(id)];
    if (c.caption == text) return;
    c.caption = text;
    touched(id);
}

void Controls::onChange(ControlId id, std::function<void()> handler) {
    handlers_[std::size_t(id)] = std::move(handler);
}

// Both records and selected_ are updated before the handler runs, so a handler that selects
// another option nests correctly. The option that loses the selection gets no handler call.
void Controls::select(ControlId option) {
    if (selected_ == option) return;
    if (selected_ >= 0) {
        c_[std::size_t(selected_)].checked = false;
        touched(selected_);
    }
    selected_ = option;
    c_[std::size_t(option)].checked = true;
    touched(option);
    if (handlers_[std::size_t(option)]) handlers_[std::size_t(option)]();
}

void Controls::setChecked(ControlId box, bool ticked) {
    Control& c = c_[std::size_t(box)];
    if (c.spec->kind == ControlKind::Option) {
        // Unticking an option is ignored; it is cleared only when another is selected.
        if (ticked) select(box);
        return;
    }
    if (c.checked == ticked) return;
    c.checked = ticked;
    touched(box);
    if (handlers_[std::size_t(box)]) handlers_[std::size_t(box)]();
}

void Controls::click(ControlId button) {
    if (handlers_[std::size_t(button)]) handlers_[std::size_t(button)]();
}

// The learner can only work a control as shown: a shell's view of the
// records may be a step behind them.
void Controls::activate(ControlId id) {
    const Control& c = c_[std::size_t(id)];
    if (!c.visible || !c.enabled) return;
    switch (c.spec->kind) {
        case ControlKind::Button:
            click(id);
            break;
        case ControlKind::Option:
            select(id);
            break;
        case ControlKind::Check:
            setChecked(id, !c.checked);
            break;
        case ControlKind::Label:
            break;
    }
}

void Controls::userSetChecked(ControlId id, bool checked) {
    const Control& c = c_[std::size_t(id)];
    if (!c.visible || !c.enabled) return;
    if (c.spec->kind == ControlKind::Option) {
        if (checked) select(id);
        return;
    }
    if (c.spec->kind == ControlKind::Check) setChecked(id, checked);
}

const std::vector<ControlId>& Controls::takeChanges() {
    // The swap lets changes made while the caller walks the result collect in the other list.
    // Clearing the flags lets the same controls be queued again.
    taken_.clear();
    std::swap(changes_, taken_);
    for (ControlId id : taken_) pending_[std::size_t(id)] = 0;
    return taken_;
}

}  // namespace window
