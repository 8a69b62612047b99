#pragma once

#include <functional>

class QAbstractButton;
class QCheckBox;
class QRadioButton;

// The one rule for control handlers: a handler runs when the control's value
// really changes, whether the learner or the program changed it, at once and
// nested inside the code that changed it. Setting a value the control already
// has runs nothing.

// Runs `handler` each time `option` becomes the selected button of its group.
void onSelected(QRadioButton* option, std::function<void()> handler);

// Runs `handler` each time the tick of `box` changes, either way.
void onTickChanged(QCheckBox* box, std::function<void()> handler);

// Buttons have no value: their handler runs on every click.
void onClicked(QAbstractButton* button, std::function<void()> handler);
