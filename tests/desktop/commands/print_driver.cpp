// Test driver for tests/scripts/print-cups.sh: opens the real window, answers
// the name prompt with argv[1], clicks 印刷, waits for the print to end and
// reports on stdout what happened. A refused offer of a PDF file is reported
// as "offer <message>", a message that needs no answer as "told <message>".
// Exit status: 0 when the page went to the printer without a word, 3 when a
// message was shown, 1 when the print did not end.
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <cstdio>

#include "desktop/DesktopPlatform.h"
#include "desktop/DesktopWindow.h"
#include "desktop/Fonts.h"
#include "support/print_wait.h"

namespace {

class ScriptedUi : public PrintUi {
public:
    ScriptedUi(QString name, QElapsedTimer& sinceOk) : name_(std::move(name)), sinceOk_(sinceOk) {}
    QString askName(QWidget*, const QString&, const QString&) override {
        sinceOk_.start();
        return name_;
    }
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
    QElapsedTimer& sinceOk_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: print_driver NAME\n");
        return 2;
    }
    QApplication app(argc, argv);
    installJapaneseDialogs();
    installFonts();
    DesktopWindow form;
    form.show();
    QApplication::processEvents();

    QElapsedTimer sinceOk;
    auto ui = std::make_unique<ScriptedUi>(QString::fromUtf8(argv[1]), sinceOk);
    ScriptedUi& scripted = *ui;
    form.platform().setUi(std::move(ui));
    form.controls().Command6->click();
    std::printf("click_ms %lld\n", static_cast<long long>(sinceOk.elapsed()));
    // The print ends once the job has been handed to the print service.
    const bool ended = test_support::waitForPrint(form.printCommand(), 30000);
    std::printf("elapsed_ms %lld\n", static_cast<long long>(sinceOk.elapsed()));
    std::printf("label7 %s\n", form.controls().Label7->text().toUtf8().constData());
    if (!ended) return 1;
    return scripted.offered ? 3 : 0;
}
