#pragma once

// A print hands its page over on a thread of its own and tells its outcome
// on the GUI thread later: a test that clicks 印刷 runs the event loop until
// the print has ended.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include "commands/PrintCommand.h"

namespace test_support {

// False when the print has not ended within `ms` milliseconds.
inline bool waitForPrint(commands::PrintCommand& print, int ms = 15000) {
    const QDeadlineTimer deadline(ms);
    while (print.isPrinting()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

}  // namespace test_support
