#pragma once

#include <QFont>

// The layout names its faces by their Windows names; Fonts.cpp maps them to
// Japanese faces of the same kind that this system has.
inline const char* const kGothic = "ＭＳ Ｐゴシック";
inline const char* const kMincho = "ＭＳ Ｐ明朝";

// Before any widget is built: font substitutions and the default UI font.
void installFonts();

QFont layoutFont(const char* family, double points, bool bold, int stretch = 100);
