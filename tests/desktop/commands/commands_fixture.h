#pragma once

// One shown window per test, driven with real clicks.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>

#include "desktop/DesktopWindow.h"

namespace commands_test {

// Clicks land on the indicator: the centre of a wide option button may be
// outside both indicator and text.
inline void choose(QAbstractButton* b) {
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}
inline void click(QPushButton* b) {
    QTest::mouseClick(b, Qt::LeftButton);
}

class CommandsTest : public testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<DesktopWindow>();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    WindowState& s() { return form->state(); }
    Controls& c() { return form->controls(); }
    Surface* surface() { return c().gamen->surface(); }

    std::unique_ptr<DesktopWindow> form;
};

}  // namespace commands_test
