#pragma once

#include <QFont>

#include "window/Layout.h"

// The layout names its faces by their Windows names; Fonts.cpp maps them to
// Japanese faces of the same kind that this system has.
using window::kGothic;
using window::kMincho;

// Before any widget is built: font substitutions and the default UI font.
void installFonts();

// Qt's own Japanese translation, so standard dialogs read OK / キャンセル.
// False when the translation is not installed.
bool installJapaneseDialogs();

QFont layoutFont(const char* family, double points, bool bold, int stretch = 100);
