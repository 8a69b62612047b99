#pragma once

// One shown window per test whose print prompt and PDF offer are answered
// in the learner's place; the print service is a port nothing listens on.

#include <gtest/gtest.h>

#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <memory>
#include <ostream>

#include "desktop/DesktopPlatform.h"
#include "desktop/DesktopWindow.h"
#include "support/offline.h"
#include "support/print_wait.h"
#include "window_snapshot.h"

// Failures show text, not bytes (found by argument lookup, so global).
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace reliability_test {

// Set before anything in the process asks for a printer.
inline const bool kNoPrintService = (test_support::withoutPrintService(), true);

class RecordingPrintUi : public PrintUi {
public:
    QStringList answers;  // one per prompt, in turn
    bool wantPdf = false;
    QStringList files;   // one per save dialog, in turn; none left: Cancel
    QStringList offers;  // what the learner was told, with the PDF offer
    QStringList told;    // and without
    QStringList suggestedFiles;

    int prompts = 0;

    QString askName(QWidget*, const QString&, const QString&) override {
        ++prompts;
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
    bool offerPdf(QWidget*, const QString& message) override {
        offers << message;
        return wantPdf;
    }
    void inform(QWidget*, const QString& message) override { told << message; }
    QString choosePdfFile(QWidget*, const QString& suggestedName) override {
        suggestedFiles << suggestedName;
        return files.isEmpty() ? QString() : files.takeFirst();
    }
};

class PrintingWindowTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kNoPrintService);
        form = std::make_unique<DesktopWindow>();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        auto ui = std::make_unique<RecordingPrintUi>();
        this->ui = ui.get();
        form->platform().setUi(std::move(ui));
    }
    Controls& c() { return form->controls(); }
    WindowState& s() { return form->state(); }
    void print(const QString& name) {
        ui->answers << name;
        c().Command6->click();
        EXPECT_TRUE(test_support::waitForPrint(form->printCommand()));
    }

    std::unique_ptr<DesktopWindow> form;
    RecordingPrintUi* ui = nullptr;
};

// The page count pdfinfo reads from `file`; -1 when it cannot read it.
inline int pdfPages(const QString& file) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {file});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return -1;
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                       .match(QString::fromLocal8Bit(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

}  // namespace reliability_test
