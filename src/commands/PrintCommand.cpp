#include "commands/PrintCommand.h"

#include <QImage>
#include <QInputDialog>
#include <QPainter>
#include <QPrinter>

#include "app/Form1.h"

QString DialogNamePrompt::ask(QWidget* parent, const QString& prompt, const QString& title) {
    // The dialog shows line breaks where the prompt has carriage returns.
    QString shown = prompt;
    shown.replace(QChar('\r'), QChar('\n'));
    bool ok = false;
    const QString answer = QInputDialog::getText(parent, title, shown, QLineEdit::Normal, QString(), &ok);
    return ok ? answer : QString();
}

PrintCommand::PrintCommand(Form1& form) : f_(form), prompt_(new DialogNamePrompt) {}
PrintCommand::~PrintCommand() = default;

QString PrintCommand::promptText() {
    return QStringLiteral("名前を入力してください。") + QChar('\r') + QChar('\r') +
           QStringLiteral("名前を入力しないと印刷できません。");
}

QImage PrintCommand::windowImage(int scale) const {
    QImage image(f_.size() * scale, QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::white);
    f_.render(&image);
    return image;
}

void PrintCommand::Command6Click() {
    const QString name = prompt_->ask(&f_, promptText(), QStringLiteral("印刷"));
    if (name.isEmpty()) return;
    Controls& c = f_.controls();
    c.Label7->setCaption(QStringLiteral("名前：") + name);
    c.gamen->bitmap().setBackgroundFromCurrent();

    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    const QImage image = windowImage(2);
    QPainter p;
    if (!p.begin(&printer)) return;
    const QRect page = p.viewport();
    QSize size = image.size();
    size.scale(page.size(), Qt::KeepAspectRatio);
    p.drawImage(QRect(page.x() + (page.width() - size.width()) / 2,
                      page.y() + (page.height() - size.height()) / 2, size.width(), size.height()),
                image);
    p.end();
}
