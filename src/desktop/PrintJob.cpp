#include "desktop/PrintJob.h"

#include <cups/cups.h>

#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cstdlib>
#include <memory>

namespace printing {
namespace {

using Clock = std::chrono::steady_clock;

// libcups waits for the service in slices of this length and asks between
// them whether to go on waiting; so a cancel is heeded within one slice.
constexpr double kSliceSeconds = 0.2;
// The page goes over in parts of this size, each of which the service must
// take within the answer limit.
constexpr qsizetype kPartBytes = 64 * 1024;
// Qt's own margin of a printed page, 10 points.
constexpr double kMarginMm = 10 * 25.4 / 72;

// Every request of one print waits at most the answer limit for the
// service, counted from the start of that request.
struct Watch {
    const std::atomic<bool>& cancelled;
    std::chrono::milliseconds limit;
    Clock::time_point since = Clock::now();
    bool gaveUp = false;

    void nextRequest() { since = Clock::now(); }
    Outcome outcomeOfGivingUp() const { return cancelled ? Outcome::Cancelled : Outcome::NoAnswer; }
};

int keepWaiting(http_t*, void* data) {
    auto* w = static_cast<Watch*>(data);
    if (!w->cancelled && Clock::now() - w->since < w->limit) return 1;
    w->gaveUp = true;
    return 0;
}

struct CloseHttp {
    void operator()(http_t* h) const { httpClose(h); }
};
struct FreeDest {
    void operator()(cups_dest_t* d) const { cupsFreeDests(1, d); }
};
struct FreeDestInfo {
    void operator()(cups_dinfo_t* i) const { cupsFreeDestInfo(i); }
};

bool succeeded(ipp_status_t s) {
    return s <= IPP_STATUS_OK_EVENTS_COMPLETE;
}

// The number of printers the service has; -1 when it would not say.
int countPrinters(http_t* http) {
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "printer-name");
    ipp_t* response = cupsDoRequest(http, request, "/");
    int n = 0;
    for (ipp_attribute_t* a = ippFindAttribute(response, "printer-name", IPP_TAG_NAME); a;
         a = ippFindNextAttribute(response, "printer-name", IPP_TAG_NAME))
        ++n;
    ippDelete(response);
    const ipp_status_t status = cupsLastError();
    if (n == 0 && status != IPP_STATUS_ERROR_NOT_FOUND && !succeeded(status)) return -1;
    return n;
}

// The printer's default paper, in hundredths of a millimetre, portrait;
// A4 when the printer does not say. (cupsGetDestMediaDefault would not do:
// it ignores the printer's default and picks by the program's locale.)
cups_size_t defaultPaper(http_t* http, cups_dest_t* dest, cups_dinfo_t* info) {
    cups_size_t size{};
    ipp_attribute_t* media = cupsFindDestDefault(http, dest, info, "media");
    const char* name = media ? ippGetString(media, 0, nullptr) : nullptr;
    if (name && cupsGetDestMediaByName(http, dest, info, name, CUPS_MEDIA_FLAGS_DEFAULT, &size) &&
        size.width > 0 && size.length > 0)
        return size;
    size = cups_size_t{};
    std::snprintf(size.media, sizeof size.media, "iso_a4_210x297mm");
    size.width = 21000;
    size.length = 29700;
    return size;
}

// The page as a PDF document on `paper` turned to landscape. The margins
// are Qt's 10 points, or the printer's own where it cannot print as near
// the edge, made equal on opposite sides so that the window is centred on
// the sheet.
QByteArray landscapePdf(const QImage& window, const QString& title, const cups_size_t& paper) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    pdf.setTitle(title);
    const QPageSize size(QSizeF(paper.width / 100.0, paper.length / 100.0), QPageSize::Millimeter);
    // Turned a quarter: the paper's top and bottom become the page's sides.
    const double side = std::max({kMarginMm, paper.top / 100.0, paper.bottom / 100.0});
    const double topBottom = std::max({kMarginMm, paper.left / 100.0, paper.right / 100.0});
    if (!pdf.setPageLayout(QPageLayout(size, QPageLayout::Landscape,
                                       QMarginsF(side, topBottom, side, topBottom),
                                       QPageLayout::Millimeter)))
        pdf.setPageLayout(QPageLayout(size, QPageLayout::Landscape, QMarginsF()));
    if (!drawPage(pdf, window)) return {};
    return bytes;
}

}  // namespace

Outcome outcomeOfTakenJob(const char* printerState) {
    // A stopped printer keeps the job until it is started again.
    return printerState && std::atoi(printerState) == IPP_PSTATE_STOPPED ? Outcome::HeldWhileStopped
                                                                         : Outcome::Printed;
}

Outcome outcomeWithoutDefault(int printers) {
    return printers < 0 ? Outcome::Failed : printers == 0 ? Outcome::NoPrinter : Outcome::NoDefault;
}

window::PrintOutcome windowOutcome(Outcome outcome) {
    using window::PrintOutcome;
    switch (outcome) {
        case Outcome::Printed:
            return PrintOutcome::Printed;
        case Outcome::HeldWhileStopped:
            return PrintOutcome::HeldWhileStopped;
        case Outcome::NoService:
            return PrintOutcome::NoService;
        case Outcome::NoAnswer:
            return PrintOutcome::NoAnswer;
        case Outcome::NoPrinter:
            return PrintOutcome::NoPrinter;
        case Outcome::NoDefault:
            return PrintOutcome::NoDefault;
        case Outcome::Failed:
        case Outcome::Cancelled:
            break;
    }
    return PrintOutcome::Failed;
}

bool drawPage(QPagedPaintDevice& device, const QImage& window) {
    QPainter p;
    if (!p.begin(&device)) return false;
    const QRect page = p.viewport();
    QSize size = window.size();
    size.scale(page.size(), Qt::KeepAspectRatio);
    p.drawImage(QRect(page.x() + (page.width() - size.width()) / 2,
                      page.y() + (page.height() - size.height()) / 2, size.width(), size.height()),
                window);
    return p.end();
}

Outcome printOnDefaultPrinter(const QImage& window, const QString& title,
                              const std::atomic<bool>& cancelled, std::atomic<bool>& answered,
                              const Limits& limits) {
    const auto started = Clock::now();
    std::unique_ptr<http_t, CloseHttp> http(httpConnect2(cupsServer(), ippPort(), nullptr,
                                                         AF_UNSPEC, cupsEncryption(), 1,
                                                         int(limits.connect.count()), nullptr));
    if (!http)
        return Clock::now() - started >= limits.connect ? Outcome::NoAnswer : Outcome::NoService;
    if (cancelled) return Outcome::Cancelled;

    Watch watch{cancelled, limits.answer};
    httpSetTimeout(http.get(), kSliceSeconds, keepWaiting, &watch);

    // The default of the user's own settings, else the service's.
    std::unique_ptr<cups_dest_t, FreeDest> dest(cupsGetNamedDest(http.get(), nullptr, nullptr));
    if (watch.gaveUp) return watch.outcomeOfGivingUp();
    answered = true;
    if (!dest) {
        if (cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND) return Outcome::Failed;
        watch.nextRequest();
        const int printers = countPrinters(http.get());
        if (watch.gaveUp) return watch.outcomeOfGivingUp();
        return outcomeWithoutDefault(printers);
    }
    // Points into the options of `dest`, which lives to the end.
    const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);

    watch.nextRequest();
    std::unique_ptr<cups_dinfo_t, FreeDestInfo> info(cupsCopyDestInfo(http.get(), dest.get()));
    if (watch.gaveUp) return watch.outcomeOfGivingUp();
    if (!info) return Outcome::Failed;
    const cups_size_t paper = defaultPaper(http.get(), dest.get(), info.get());

    const QByteArray pdf = landscapePdf(window, title, paper);
    if (pdf.isEmpty()) return Outcome::Failed;
    if (cancelled) return Outcome::Cancelled;

    // What Qt's own print engine asks for: the paper, turned to landscape.
    cups_option_t* options = nullptr;
    int optionCount = cupsAddOption("media", paper.media, 0, &options);
    optionCount = cupsAddOption("landscape", "", optionCount, &options);
    const QByteArray jobTitle = title.toUtf8();
    int job = 0;
    watch.nextRequest();
    const ipp_status_t created = cupsCreateDestJob(http.get(), dest.get(), info.get(), &job,
                                                   jobTitle.constData(), optionCount, options);
    cupsFreeOptions(optionCount, options);
    if (watch.gaveUp) return watch.outcomeOfGivingUp();
    if (!succeeded(created) || job <= 0) return Outcome::Failed;

    auto sendPage = [&] {
        watch.nextRequest();
        if (cupsStartDestDocument(http.get(), dest.get(), info.get(), job, jobTitle.constData(),
                                  CUPS_FORMAT_PDF, 0, nullptr, 1) != HTTP_STATUS_CONTINUE)
            return false;
        for (qsizetype at = 0; at < pdf.size(); at += kPartBytes) {
            watch.nextRequest();
            if (cupsWriteRequestData(http.get(), pdf.constData() + at,
                                     size_t(std::min(kPartBytes, pdf.size() - at))) !=
                HTTP_STATUS_CONTINUE)
                return false;
        }
        watch.nextRequest();
        return succeeded(cupsFinishDestDocument(http.get(), dest.get(), info.get()));
    };
    if (!sendPage()) {
        if (watch.gaveUp) return watch.outcomeOfGivingUp();
        // A job without its page would wait in the queue for nothing.
        watch.nextRequest();
        cupsCancelDestJob(http.get(), dest.get(), job);
        return Outcome::Failed;
    }
    return outcomeOfTakenJob(state);
}

}  // namespace printing
