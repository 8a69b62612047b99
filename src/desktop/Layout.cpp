#include "desktop/Layout.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <algorithm>
#include <cmath>

#include "desktop/Fonts.h"

Label::Label(QWidget* parent, Fit fit, int minLeft) : QLabel(parent), fit_(fit), minLeft_(minLeft) {
    setTextFormat(Qt::PlainText);
    setAlignment((fit == Fit::KeepRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
    setContentsMargins(0, 0, 0, 0);
    setMargin(0);
    setIndent(0);
}

void Label::setCaption(const QString& text) {
    if (text == this->text()) return;
    if (fit_ == Fit::KeepRight && right_ == 0) right_ = x() + width();
    setText(text);
    fitToText();
}

void Label::placeAt(double left, double top) {
    left_ = left;
    top_ = top;
    move(window::shownPixel(left), window::shownPixel(top));
}

void Label::fitToText() {
    if (fit_ == Fit::Fixed) return;
    const QFontMetrics fm(font());
    const QString& t = text();
    int w = t.isEmpty() ? 0 : fm.horizontalAdvance(t);
    int h = fm.height();
    // A pasted name can hold line breaks, which the label shows: each line
    // needs its height, else all but the first are cut off on screen and on
    // paper, and the widest line sets the width.
    if (t.contains(u'\n') || t.contains(QChar::LineSeparator)) {
        const QStringList lines = QString(t).replace(QChar::LineSeparator, u'\n').split(u'\n');
        w = 0;
        for (const QString& l : lines) w = std::max(w, fm.horizontalAdvance(l));
        h += int(lines.size() - 1) * fm.lineSpacing();
    }
    if (fit_ == Fit::KeepLeft) {
        resize(w, h);
        return;
    }
    const int left = std::max(minLeft_, right_ - w);
    setGeometry(left, y(), right_ - left, h);
}

QString controlKey(const char* name, int index) {
    return index < 0 ? QString::fromUtf8(name) : QStringLiteral("%1(%2)").arg(name).arg(index);
}

namespace {

class LayoutStyle : public QProxyStyle {
public:
    LayoutStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    int pixelMetric(PixelMetric m, const QStyleOption* option,
                    const QWidget* widget) const override {
        if (m == PM_CheckBoxLabelSpacing || m == PM_RadioButtonLabelSpacing)
            return kIndicatorLabelSpacing;
        return QProxyStyle::pixelMetric(m, option, widget);
    }

    // Fusion's focus frame is a pale blue, all but lost on the window's
    // green: the keyboard's place is shown in a dark blue (11:1 against the
    // green), around a box's or option button's text and inside a button.
    void drawPrimitive(PrimitiveElement e, const QStyleOption* option, QPainter* p,
                       const QWidget* widget) const override {
        if (e != PE_FrameFocusRect) return QProxyStyle::drawPrimitive(e, option, p, widget);
        focusFrame(p, option->rect, 1);
    }
    void drawControl(ControlElement e, const QStyleOption* option, QPainter* p,
                     const QWidget* widget) const override {
        QProxyStyle::drawControl(e, option, p, widget);
        if (e == CE_PushButton && (option->state & State_HasFocus))
            focusFrame(p, option->rect.adjusted(2, 2, -2, -2), 2);
    }

private:
    static void focusFrame(QPainter* p, const QRect& r, int width) {
        p->save();
        p->setPen(Qt::NoPen);
        p->setBrush(kFocusColour);
        const QRect in = r.adjusted(width, width, -width, -width);
        p->drawRect(QRect(r.left(), r.top(), r.width(), width));
        p->drawRect(QRect(r.left(), in.bottom() + 1, r.width(), width));
        p->drawRect(QRect(r.left(), in.top(), width, in.height()));
        p->drawRect(QRect(in.right() + 1, in.top(), width, in.height()));
        p->restore();
    }
    static constexpr QColor kFocusColour{0x00, 0x30, 0x7a};
};

}  // namespace

QStyle* layoutStyle() {
    // Lives as long as the application, which outlives every window.
    static QStyle* const style = [] {
        auto* s = new LayoutStyle;
        s->setParent(qApp);
        return s;
    }();
    return style;
}
