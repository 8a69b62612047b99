#pragma once

#include <QLabel>
#include <QString>

#include "window/Layout.h"

class QStyle;

// A label that fits itself to its caption, keeping its left edge, or for a
// right-aligned value its right edge (so the digits end beside the degree
// sign). Text is always plain: a caption never renders as rich text.
class Label : public QLabel {
    Q_OBJECT
public:
    using Fit = window::Fit;
    Label(QWidget* parent, Fit fit, int minLeft = 0);

    void setCaption(const QString& text);
    // Canvas or window pixels. The position is kept as given, so a letter
    // dragged far off the surface keeps its offset from its vertex.
    void placeAt(double left, double top);
    double left() const { return left_; }
    double top() const { return top_; }

private:
    void fitToText();
    double left_ = 0, top_ = 0;
    Fit fit_;
    int minLeft_;
    int right_ = 0;
};

QString controlKey(const char* name, int index);

// The style of the window's controls: Fusion, whose indicator sizes the
// boxes' captions are fitted to, with the caption set closer to the
// indicator of a check box or option button than Fusion's 6 px, so that
// "1" in a 25-px box and "Example4" in a 73-px one show whole. The window
// does not own it.
QStyle* layoutStyle();
inline constexpr int kIndicatorLabelSpacing = 2;
