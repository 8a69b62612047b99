#include "desktop/Fonts.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void installFonts() {
    QFont::insertSubstitutions(kGothic, {"IPAPGothic", "IPAGothic", "Noto Sans CJK JP"});
    QFont::insertSubstitutions(kMincho, {"IPAPMincho", "IPAMincho", "Noto Serif CJK JP"});
    // Controls without a named face get a Japanese one too, at the size of a
    // classic dialog font, so no caption depends on glyph fallback.
    QApplication::setFont(layoutFont(kGothic, 9, false));
}

QFont layoutFont(const char* family, double points, bool bold, int stretch) {
    QFont f(QString::fromUtf8(family));
    f.setPointSizeF(points);
    f.setBold(bold);
    if (stretch != 100) f.setStretch(stretch);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

bool installJapaneseDialogs() {
    // Lives as long as the application, like the dialogs it translates.
    static QTranslator* const translator = new QTranslator(qApp);
    static const bool loaded =
        translator->load(QLocale(QLocale::Japanese, QLocale::Japan), "qtbase", "_",
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(translator);
    return loaded;
}
