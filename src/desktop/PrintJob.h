#pragma once

#include <QImage>
#include <QString>
#include <atomic>
#include <chrono>

#include "window/Platform.h"

class QPagedPaintDevice;

// Handing one page to the default printer through the print service, with
// every wait bounded. Blocking: it runs on a thread of its own, never on the
// GUI thread, and touches no widget.
namespace printing {

enum class Outcome {
    Printed,           // the print service took the job
    HeldWhileStopped,  // taken, but the printer is stopped: it prints once resumed
    NoService,         // there is no print service to talk to
    NoAnswer,          // the print service took the connection but did not answer
    NoPrinter,         // the print service has no printer
    NoDefault,         // it has printers, but none is the default
    Failed,            // the printer refused the job, or the service went away
    Cancelled,         // given up on the caller's word
};

// The outcome from what the print service reported, decided apart from the
// talking to it, so that the decisions are checked without a service.
// The job and its page were taken: `printerState` is the default printer's
// "printer-state" as the service gave it (nullptr when it did not).
Outcome outcomeOfTakenJob(const char* printerState);
// The service has no default printer and has `printers` printers (-1 when
// it would not say how many).
Outcome outcomeWithoutDefault(int printers);
// What the window is told: a print given up is one that did not print.
window::PrintOutcome windowOutcome(Outcome outcome);

struct Limits {
    std::chrono::milliseconds connect{3000};
    // The longest wait for the service's answer to any one request, and for
    // it to take the next part of the page.
    std::chrono::milliseconds answer{3000};
    // The longest the learner waits for the service's first answer, whatever
    // the thread is stuck in (libcups cannot cut a hanging host-name lookup
    // short): then the window tells that the printer does not answer.
    std::chrono::milliseconds firstAnswer{4500};
};

// Looks up the default printer, lays `window` out on one landscape page of
// the printer's default paper and hands the page over. Gives up with
// Outcome::Cancelled soon after `cancelled` turns true. Sets `answered`
// once the service has said which printer is the default.
Outcome printOnDefaultPrinter(const QImage& window, const QString& title,
                              const std::atomic<bool>& cancelled, std::atomic<bool>& answered,
                              const Limits& limits = {});

// One page on `device` with `window` scaled to fit inside the margins and
// centred; false when the device could not take it.
bool drawPage(QPagedPaintDevice& device, const QImage& window);

}  // namespace printing
