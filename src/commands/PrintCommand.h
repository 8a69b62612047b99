#pragma once

#include <QString>

#include <memory>

class Form1;
class QImage;
class QWidget;

// Asks the learner for a name; the empty text means Cancel or no name.
class NamePrompt {
public:
    virtual ~NamePrompt() = default;
    virtual QString ask(QWidget* parent, const QString& prompt, const QString& title) = 0;
};

// The standard modal input dialog.
class DialogNamePrompt : public NamePrompt {
public:
    QString ask(QWidget* parent, const QString& prompt, const QString& title) override;
};

// The 印刷 button: asks for the learner's name, shows it on the canvas and
// prints the whole window on one landscape page of the default printer.
class PrintCommand {
public:
    explicit PrintCommand(Form1& form);
    ~PrintCommand();

    void Command6Click();
    void setPrompt(std::unique_ptr<NamePrompt> prompt) { prompt_ = std::move(prompt); }

    // The prompt as the program builds it: two carriage returns between the
    // two sentences.
    static QString promptText();

    // The window as it stands, at `scale` times its size, for the page.
    QImage windowImage(int scale) const;

private:
    Form1& f_;
    std::unique_ptr<NamePrompt> prompt_;
};
