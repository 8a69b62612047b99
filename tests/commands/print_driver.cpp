// Test driver for tests/scripts/print-cups.sh: opens the real window, answers
// the name prompt with argv[1], clicks 印刷 and reports on stdout what
// happened. A refused offer of a PDF file is reported as "offer <message>".
// Exit status: 0 when the page went to the printer, 3 when the no-printer or
// printer-failure message was shown instead.
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>

#include <cstdio>

#include "app/Fonts.h"
#include "app/Form1.h"
#include "commands/PrintCommand.h"

namespace {

class ScriptedUi : public PrintUi {
public:
    ScriptedUi(QString name, QElapsedTimer& sinceOk) : name_(std::move(name)), sinceOk_(sinceOk) {}
    QString askName(QWidget*, const QString&, const QString&) override {
        sinceOk_.start();
        return name_;
    }
    bool offerPdf(QWidget*, const QString& message) override {
        offered = true;
        QString oneLine = message;
        oneLine.replace(QChar('\n'), QChar(' '));
        std::printf("offer %s\n", oneLine.toUtf8().constData());
        return false;
    }
    QString choosePdfFile(QWidget*) override { return {}; }
    bool offered = false;

private:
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
    Form1 form;
    form.show();
    QApplication::processEvents();

    QElapsedTimer sinceOk;
    auto ui = std::make_unique<ScriptedUi>(QString::fromUtf8(argv[1]), sinceOk);
    ScriptedUi& scripted = *ui;
    form.printCommand().setUi(std::move(ui));
    form.controls().Command6->click();
    // The click returns once the job has been handed to the print service.
    std::printf("elapsed_ms %lld\n", static_cast<long long>(sinceOk.elapsed()));
    std::printf("label7 %s\n", form.controls().Label7->text().toUtf8().constData());
    return scripted.offered ? 3 : 0;
}
