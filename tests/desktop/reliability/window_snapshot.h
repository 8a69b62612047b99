#pragma once

// The whole observable state of a window as lines of text, so two moments
// compare with QStringList equality and a difference reads as the lines
// that differ. Left out: what a print is meant to change, the caption and
// size of the name label and the background picture.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>

#include "desktop/DesktopWindow.h"

namespace test_support {

inline QString num(double v) {
    return QString::number(v, 'g', 17);
}

inline QString describe(const LineControl& l) {
    return QStringLiteral("(%1, %2)-(%3, %4) %5 %6")
        .arg(num(l.x1()), num(l.y1()), num(l.x2()), num(l.y2()), l.color().name(),
             l.isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"));
}

inline QStringList windowSnapshot(DesktopWindow& f) {
    QStringList out;
    const WindowState& s = f.state();
    out << QStringLiteral("A %1 %2 B %3 %4 C %5 %6 D %7 %8")
               .arg(num(s.A.x), num(s.A.y), num(s.B.x), num(s.B.y), num(s.C.x), num(s.C.y),
                    num(s.D.x), num(s.D.y));
    out << QStringLiteral("directions %1 %2 %3 %4 %5 %6")
               .arg(num(s.dirAB), num(s.dirAD), num(s.dirBA), num(s.angC), num(s.dirDA),
                    num(s.dirDC));
    out << QStringLiteral("slot %1 memo %2 penDown %3 line %4 lineDragging %5 drag %6")
               .arg(num(s.lineSlot), num(s.memoMode), num(s.penDown), num(s.lineMode),
                    num(s.lineDragging))
               .arg(s.dragTarget);
    out << QStringLiteral("memoColor %1 lineColor %2 grid %3 panel %4 last %5 %6")
               .arg(num(s.memoColor), num(s.lineColor), num(s.gridOn))
               .arg(s.angleShown)
               .arg(num(s.lastX), num(s.lastY));

    Controls& c = f.controls();
    out << QStringLiteral("title ") + f.windowTitle();
    for (QWidget* w : f.findChildren<QWidget*>()) {
        QString line =
            w->objectName() + QLatin1Char(' ') + QString::fromLatin1(w->metaObject()->className());
        // The name label shows from the first print on: it is the print's.
        if (w != c.Label7)
            line += w->isHidden() ? QStringLiteral(" hidden") : QStringLiteral(" shown");
        line += w->isEnabled() ? QStringLiteral(" enabled") : QStringLiteral(" disabled");
        line += w->font().bold() ? QStringLiteral(" bold") : QString();
        if (w == c.Label7) {
            line += QStringLiteral(" at %1,%2").arg(w->x()).arg(w->y());
        } else {
            const QRect g = w->geometry();
            line +=
                QStringLiteral(" %1,%2 %3x%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
            if (auto* b = qobject_cast<QAbstractButton*>(w))
                line +=
                    (b->isChecked() ? QStringLiteral(" checked ") : QStringLiteral(" unchecked ")) +
                    b->text();
            if (auto* l = qobject_cast<QLabel*>(w)) line += QStringLiteral(" text ") + l->text();
        }
        out << line;
    }
    for (int i = 0; i < 4; ++i) out << QStringLiteral("Line1(%1) ").arg(i) + describe(*c.Line1[i]);
    for (int i = 0; i < 5; ++i) out << QStringLiteral("Line4(%1) ").arg(i) + describe(*c.Line4[i]);
    for (std::size_t i = 0; i < c.Line2.size(); ++i)
        out << QStringLiteral("Line2(%1) ").arg(i) + describe(*c.Line2[i]);
    for (std::size_t i = 0; i < c.Line3.size(); ++i)
        out << QStringLiteral("Line3(%1) ").arg(i) + describe(*c.Line3[i]);
    for (int i = 0; i < 4; ++i)
        out << QStringLiteral("Label2(%1) at %2 %3")
                   .arg(i)
                   .arg(num(c.Label2[i]->left()), num(c.Label2[i]->top()));
    const ShapeControl& sh = *c.Shape1;
    out << QStringLiteral("Shape1 %1 %2 %3x%4 %5")
               .arg(num(sh.left()), num(sh.top()))
               .arg(sh.width())
               .arg(sh.height())
               .arg(sh.isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"));

    const paint::Bitmap& b = c.gamen->bitmap();
    const QByteArray pixels(reinterpret_cast<const char*>(b.data()), b.bytesPerLine() * b.height());
    out << QStringLiteral("bitmap %1 width %2 fill %3 %4")
               .arg(QString::fromLatin1(
                   QCryptographicHash::hash(pixels, QCryptographicHash::Sha1).toHex()))
               .arg(b.drawWidth())
               .arg(b.fillColor())
               .arg(b.fillStyle() == paint::FillStyle::Solid ? QStringLiteral("solid")
                                                             : QStringLiteral("none"));
    return out;
}

// A mouse event on the canvas, as the window system delivers it.
inline void canvasMouse(DesktopWindow& f, QEvent::Type type, QPointF p, Qt::MouseButton b,
                        Qt::MouseButtons held) {
    Surface* surface = f.controls().gamen->surface();
    QMouseEvent e(type, p, surface->mapToGlobal(p), b, held, Qt::NoModifier);
    QApplication::sendEvent(surface, &e);
}

inline void leftDrag(DesktopWindow& f, QPointF from, QPointF to) {
    canvasMouse(f, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    canvasMouse(f, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    canvasMouse(f, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    canvasMouse(f, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// A lesson under way, so that a print has much to disturb: an example
// dragged away from, "nonClear" ticked, the grid shown, a thick green memo,
// one straight line drawn with the tool still on and red chosen for the
// next one.
inline void lessonUnderWay(DesktopWindow& f) {
    Controls& c = f.controls();
    c.Check2->click();
    c.Option3[2]->click();
    const WindowState& s = f.state();
    leftDrag(f, QPointF(s.D.x, double(s.D.y)), QPointF(s.D.x + 20, double(s.D.y) - 15));
    c.Check3->click();
    c.Command4->click();
    c.Command3->click();
    c.Option1[5]->click();
    leftDrag(f, QPointF(100, 100), QPointF(300, 180));
    c.Command5->click();
    leftDrag(f, QPointF(50, 400), QPointF(700, 420));
    c.Option2[0]->click();
    canvasMouse(f, QEvent::MouseMove, QPointF(420, 260), Qt::NoButton, Qt::NoButton);
    QCoreApplication::processEvents();
}

// The lines of `after` that are not in `before`, for a readable failure.
inline QStringList changedLines(const QStringList& before, const QStringList& after) {
    QStringList changed;
    for (const QString& l : after)
        if (!before.contains(l)) changed << l;
    return changed;
}

}  // namespace test_support
