// Test driver for tests/scripts/print-faults.sh: opens the real window,
// brings a lesson under way, prints with the name argv[1] while the learner
// declines every PDF offer, waits for the print to end, and reports on
// stdout:
//   offer <message>            each message offering a PDF, on one line
//   told <message>             each message that needs no answer
//   label7 <caption>
//   state unchanged | state changed: <line>...
//   window works | window broken
// Exit status: 0 printed without a message, 3 a message was shown, 1 the
// print did not end, the window's state changed or it stopped working.
//
// With KUSABI_STOP_SERVICE_PID set, the print service with that process id is
// stopped at the moment the job is created: after the printer was found and
// the page drawn, so the service is gone in the middle of the print.
#include <cups/cups.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QPushButton>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "desktop/DesktopPlatform.h"
#include "desktop/DesktopWindow.h"
#include "desktop/Fonts.h"
#include "support/print_wait.h"
#include "window_snapshot.h"

namespace {

bool serviceAnswers() {
    const char* server = std::getenv("CUPS_SERVER");
    const char* colon = server ? std::strrchr(server, ':') : nullptr;
    if (!colon) return false;
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(std::atoi(colon + 1));
    const bool up = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return up;
}

class DecliningUi : public PrintUi {
public:
    explicit DecliningUi(QString name) : name_(std::move(name)) {}
    QString askName(QWidget*, const QString&, const QString&) override { return name_; }
    bool offerPdf(QWidget*, const QString& message) override {
        report("offer", message);
        return false;
    }
    void inform(QWidget*, const QString& message) override { report("told", message); }
    QString choosePdfFile(QWidget*, const QString&) override { return {}; }
    bool offered = false;

private:
    void report(const char* how, QString message) {
        offered = true;
        message.replace(QChar('\n'), QChar(' '));
        std::printf("%s %s\n", how, message.toUtf8().constData());
    }
    QString name_;
};

}  // namespace

// Takes the place of the print service library's entry that creates the
// job (the program's own call binds to this one).
extern "C" ipp_status_t cupsCreateDestJob(http_t* http, cups_dest_t* dest, cups_dinfo_t* info,
                                          int* job_id, const char* title, int num_options,
                                          cups_option_t* options) {
    using Real = ipp_status_t (*)(http_t*, cups_dest_t*, cups_dinfo_t*, int*, const char*, int,
                                  cups_option_t*);
    static const auto real = reinterpret_cast<Real>(
        dlsym(dlopen("libcups.so.2", RTLD_LAZY | RTLD_NOLOAD), "cupsCreateDestJob"));
    if (!real) std::abort();
    if (const char* pid = std::getenv("KUSABI_STOP_SERVICE_PID")) {
        kill(std::atoi(pid), SIGTERM);
        for (int i = 0; i < 200 && serviceAnswers(); ++i) usleep(50000);
        std::printf("service stopped: %s\n", serviceAnswers() ? "no" : "yes");
    }
    return real(http, dest, info, job_id, title, num_options, options);
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: print_fault_driver NAME\n");
        return 2;
    }
    QApplication app(argc, argv);
    installFonts();
    DesktopWindow form;
    form.show();
    QCoreApplication::processEvents();
    auto ui = std::make_unique<DecliningUi>(QString::fromUtf8(argv[1]));
    DecliningUi& declining = *ui;
    form.platform().setUi(std::move(ui));

    test_support::lessonUnderWay(form);
    const QStringList before = test_support::windowSnapshot(form);
    form.controls().Command6->click();
    const bool ended = test_support::waitForPrint(form.printCommand(), 30000);
    std::printf("print %s\n", ended ? "ended" : "did not end");
    const QStringList after = test_support::windowSnapshot(form);
    std::printf("label7 %s\n", form.controls().Label7->text().toUtf8().constData());

    const QStringList changed = test_support::changedLines(before, after);
    const bool unchanged = changed.isEmpty() && before.size() == after.size();
    if (unchanged) std::printf("state unchanged\n");
    for (const QString& l : changed) std::printf("state changed: %s\n", l.toUtf8().constData());

    // The line tool, still on, puts the next line into slot 2; then a drag
    // with the tool off moves A.
    Controls& c = form.controls();
    test_support::leftDrag(form, QPointF(60, 500), QPointF(400, 520));
    const bool lineDrawn = c.Check1[1]->isChecked() && c.Line4[1]->x2() == 400;
    c.Command5->click();
    const double ax = form.state().A.x, ay = form.state().A.y;
    test_support::leftDrag(form, QPointF(ax, ay), QPointF(ax + 30, ay + 20));
    const bool works = lineDrawn && form.state().A.x == ax + 30 && form.state().A.y == ay + 20;
    std::printf("window %s\n", works ? "works" : "broken");

    if (!ended || !unchanged || !works) return 1;
    return declining.offered ? 3 : 0;
}
