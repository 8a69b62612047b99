#pragma once

#include <QFont>

// The layout names its faces by their Windows names; Fonts.cpp maps them to
// Japanese faces of the same kind that this system has.
// constexpr: the layout's constexpr font records hold them, which clang requires.
inline constexpr const char* kGothic = "ＭＳ Ｐゴシック";
inline constexpr const char* kMincho = "ＭＳ Ｐ明朝";

// Before any widget is built: font substitutions and the default UI font.
void installFonts();

// Qt's own Japanese translation, so standard dialogs read OK / キャンセル.
// False when the translation is not installed.
bool installJapaneseDialogs();

QFont layoutFont(const char* family, double points, bool bold, int stretch = 100);
