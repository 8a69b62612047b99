#include "app/ValueEvents.h"

#include <QCheckBox>
#include <QRadioButton>

// Qt's toggled() is emitted synchronously from setChecked() and from a click,
// and only when the value actually changes; that is exactly the rule.
void onSelected(QRadioButton* option, std::function<void()> handler) {
    QObject::connect(option, &QAbstractButton::toggled, option,
                     [h = std::move(handler)](bool checked) {
                         if (checked) h();
                     });
}

void onTickChanged(QCheckBox* box, std::function<void()> handler) {
    QObject::connect(box, &QAbstractButton::toggled, box, [h = std::move(handler)](bool) { h(); });
}

void onClicked(QAbstractButton* button, std::function<void()> handler) {
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [h = std::move(handler)](bool) { h(); });
}
