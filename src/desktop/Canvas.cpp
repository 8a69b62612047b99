#include "desktop/Canvas.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTabletEvent>
#include <QTouchEvent>
#include <algorithm>
#include <cmath>

namespace {

int pointerBit(Qt::MouseButton b) {
    switch (b) {
        case Qt::LeftButton:
            return window::kPrimary;
        case Qt::RightButton:
            return window::kSecondary;
        case Qt::MiddleButton:
            return window::kAuxiliary;
        case Qt::BackButton:
            return window::kBack;
        case Qt::ForwardButton:
            return window::kForward;
        default:
            return 0;
    }
}

int pointerBits(Qt::MouseButtons bs) {
    int bits = 0;
    for (Qt::MouseButton b :
         {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton, Qt::BackButton, Qt::ForwardButton})
        if (bs & b) bits |= pointerBit(b);
    return bits;
}

// Ids of the pointers that come as mouse and pen events; a finger's is its
// touch point's, far above them.
constexpr int kMouseId = 1, kPenId = 2, kFirstTouchId = 100;

}  // namespace

// ---- LineControl, ShapeControl

const window::LineOverlay& LineControl::line() const {
    return owner_->overlays().line(id_);
}

void LineControl::setStart(double x, double y) {
    owner_->overlays().setStart(id_, x, y);
    owner_->showChanges();
}

void LineControl::setEnd(double x, double y) {
    owner_->overlays().setEnd(id_, x, y);
    owner_->showChanges();
}

void LineControl::setVisible(bool v) {
    owner_->overlays().setVisible(id_, v);
    owner_->showChanges();
}

bool LineControl::clippedTo(const QRectF& area, QLineF& out) const {
    double a[4] = {area.left(), area.top(), area.right(), area.bottom()}, s[4];
    if (!window::Overlays::clip(line(), a, s)) return false;
    out = QLineF(s[0], s[1], s[2], s[3]);
    return true;
}

const window::ShapeOverlay& ShapeControl::shape() const {
    return owner_->overlays().shape();
}

// ---- Surface

Surface::Surface(QWidget* parent, paint::Bitmap& bitmap, window::Overlays& overlays)
    : QWidget(parent),
      bitmap_(bitmap),
      overlays_(overlays),
      strip_(bitmap.width(), kStripRows, QImage::Format_RGB32),
      shape_(this) {
    for (int i = 0; i < paint::kPaletteSize; ++i) colours_[std::size_t(i)] = paint::paletteColor(i);
    setFixedSize(bitmap.width(), bitmap.height());
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_StaticContents);
    // Moves without a button held reach the handlers too: the eraser
    // outline follows the hovering pointer, or pen.
    setMouseTracking(true);
    setTabletTracking(true);
    setAttribute(Qt::WA_AcceptTouchEvents);
    setCursor(Qt::CrossCursor);
    // A Tab stop for the keyboard's moves; a click does not take the focus,
    // so the mark shows only for the keyboard.
    setFocusPolicy(Qt::TabFocus);
    for (std::size_t i = 0; i < overlays.lineCount(); ++i)
        lines_.emplace_back(new LineControl(this, window::LineId(i)));
}

void Surface::updateArea(const paint::Rect& r) {
    if (r.empty()) return;
    QWidget::update(QRect(QPoint(r.x0, r.y0), QPoint(r.x1, r.y1)));
}

void Surface::showChanges() {
    for (const paint::Rect& r : bitmap_.takeDamage()) updateArea(r);
    for (const paint::Rect& r : overlays_.takeDamage()) updateArea(r);
}

void Surface::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    // Above a device pixel ratio of 1 each canvas pixel becomes a sharp
    // block of screen pixels, not a blur.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    auto* strip = reinterpret_cast<std::uint32_t*>(strip_.bits());
    const auto stride = std::size_t(strip_.bytesPerLine()) / sizeof(std::uint32_t);
    for (const QRect& area : e->region()) {
        const QRect r = area & rect();
        // Bands start on whole multiples of the strip's rows, so a canvas row
        // always meets the screen as the same row of a band, at any scale.
        for (int y = r.top(); y <= r.bottom();) {
            const int top = y - y % kStripRows;
            const int end = std::min(top + kStripRows - 1, r.bottom());
            bitmap_.expand({r.left(), y, r.right(), end}, colours_,
                           strip + std::size_t(y - top) * stride + std::size_t(r.left()), stride);
            const QRect from(r.left(), y - top, r.width(), end - y + 1);
            p.drawImage(from.translated(0, top), strip_, from);
            y = end + 1;
        }
    }

    p.setRenderHint(QPainter::Antialiasing, false);
    const QRectF box = QRectF(e->rect()).adjusted(-8, -8, 8, 8);
    double area[4] = {box.left(), box.top(), box.right(), box.bottom()};
    // A level or upright 1-pixel line (the grid) covers whole device pixels,
    // as many for every line: a pen of one logical pixel at a ratio of 1.5,
    // or on a half-pixel rounding, comes out 1 and 2 device pixels wide by
    // turns.
    const double ratio = p.device()->devicePixelRatioF();
    const double thick = std::max(1.0, std::round(ratio));
    const double lastX = std::floor(width() * ratio) - thick;
    const double lastY = std::floor(height() * ratio) - thick;
    for (auto layer : {window::Layer::Grid, window::Layer::Figure}) {
        for (std::size_t i = 0; i < overlays_.lineCount(); ++i) {
            const window::LineOverlay& l = overlays_.line(window::LineId(i));
            double s[4];
            if (l.layer != layer || !l.visible || !window::Overlays::clip(l, area, s)) continue;
            if (l.width == 1 && (s[0] == s[2] || s[1] == s[3])) {
                // The canvas pixels from one end to the other, both included.
                const double x0 = std::min(s[0], s[2]), x1 = std::max(s[0], s[2]);
                const double y0 = std::min(s[1], s[3]), y1 = std::max(s[1], s[3]);
                const double left = std::min(std::round(x0 * ratio), lastX);
                const double top = std::min(std::round(y0 * ratio), lastY);
                const double w =
                    y0 == y1 ? std::max(thick, std::round((x1 + 1) * ratio) - left) : thick;
                const double h =
                    y0 == y1 ? thick : std::max(thick, std::round((y1 + 1) * ratio) - top);
                p.fillRect(QRectF(left / ratio, top / ratio, w / ratio, h / ratio),
                           QColor::fromRgb(l.rgb));
                continue;
            }
            p.setPen(QPen(QColor::fromRgb(l.rgb), l.width, Qt::SolidLine,
                          l.width > 1 ? Qt::RoundCap : Qt::FlatCap));
            p.drawLine(QLineF(s[0], s[1], s[2], s[3]));
        }
    }
    const window::FocusMark& m = overlays_.focusMark();
    if (m.shown) {
        // Rings of whole canvas pixels: halo, two dark, halo.
        auto ring = [&](int inset, int width, std::uint32_t rgb) {
            const QRectF r(m.left + inset, m.top + inset, m.size - 2 * inset, m.size - 2 * inset);
            QPainterPath path;
            path.addRect(r);
            path.addRect(r.adjusted(width, width, -width, -width));
            p.fillPath(path, QColor::fromRgb(rgb));
        };
        ring(0, 1, m.haloRgb);
        ring(1, 2, m.rgb);
        ring(3, 1, m.haloRgb);
    }
    const window::Ring ring = overlays_.ring();
    if (ring.shown) {
        const int d = ring.diameter;
        // At one device pixel per pixel an aliased one-pixel pen fills the
        // pixel right of and below its path; scaled up it straddles the
        // path, which then runs through the middles of the ring's pixels.
        const double half = p.device()->devicePixelRatioF() > 1 ? 0.5 : 0.0;
        p.setPen(QPen(QColor::fromRgb(overlays_.shape().rgb), 1));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(QPointF(ring.left + half, ring.top + half), QSizeF(d - 1, d - 1)));
    }
}

// Raw events only: what a press means, for which pointer, is the core's.
void Surface::report(window::PointerAction action, int id, window::PointerKind kind, int button,
                     int buttons, QPointF at) {
    if (onPointer) onPointer({action, id, kind, button, buttons, at.x(), at.y()});
}

void Surface::mouse(QMouseEvent* e, window::PointerAction action) {
    // A finger or pen the system turned into mouse events came here already
    // as itself.
    if (e->source() != Qt::MouseEventNotSynthesized) return;
    report(action, kMouseId, window::PointerKind::Mouse, pointerBit(e->button()),
           pointerBits(e->buttons()), e->position());
}

void Surface::mousePressEvent(QMouseEvent* e) {
    mouse(e, window::PointerAction::Down);
}

void Surface::mouseMoveEvent(QMouseEvent* e) {
    mouse(e, window::PointerAction::Move);
}

void Surface::mouseReleaseEvent(QMouseEvent* e) {
    mouse(e, window::PointerAction::Up);
}

// Taking the event keeps Qt from also making a mouse event of it.
void Surface::tabletEvent(QTabletEvent* e) {
    const QEvent::Type type = e->type();
    if (type != QEvent::TabletPress && type != QEvent::TabletMove &&
        type != QEvent::TabletRelease) {
        e->ignore();
        return;
    }
    e->accept();
    const auto kind = e->pointerType() == QPointingDevice::PointerType::Eraser
                          ? window::PointerKind::PenEraser
                          : window::PointerKind::Pen;
    const auto action = type == QEvent::TabletPress     ? window::PointerAction::Down
                        : type == QEvent::TabletRelease ? window::PointerAction::Up
                                                        : window::PointerAction::Move;
    report(action, kPenId, kind, pointerBit(e->button()), pointerBits(e->buttons()), e->position());
}

// Each finger as a pointer of its own; the core decides which one counts.
void Surface::touch(QTouchEvent* e) {
    using window::PointerAction;
    if (e->type() == QEvent::TouchCancel) {
        for (int id : touching_)
            report(PointerAction::Cancel, id, window::PointerKind::Touch, 0, 0, {});
        touching_.clear();
        return;
    }
    for (const QEventPoint& p : e->points()) {
        const int id = kFirstTouchId + p.id();
        switch (p.state()) {
            case QEventPoint::Pressed:
                touching_.push_back(id);
                report(PointerAction::Down, id, window::PointerKind::Touch, window::kPrimary,
                       window::kPrimary, p.position());
                break;
            case QEventPoint::Updated:
                report(PointerAction::Move, id, window::PointerKind::Touch, 0, window::kPrimary,
                       p.position());
                break;
            case QEventPoint::Released:
                touching_.erase(std::remove(touching_.begin(), touching_.end(), id),
                                touching_.end());
                report(PointerAction::Up, id, window::PointerKind::Touch, window::kPrimary, 0,
                       p.position());
                break;
            default:
                break;
        }
    }
}

window::Key coreKey(const QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Space:
            return window::Key::Space;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return window::Key::Enter;
        case Qt::Key_Left:
            return window::Key::Left;
        case Qt::Key_Right:
            return window::Key::Right;
        case Qt::Key_Up:
            return window::Key::Up;
        case Qt::Key_Down:
            return window::Key::Down;
        case Qt::Key_A:
            return window::Key::A;
        case Qt::Key_D:
            return window::Key::D;
        default:
            return window::Key::Other;
    }
}

int coreModifiers(const QKeyEvent* e) {
    const Qt::KeyboardModifiers m = e->modifiers();
    return (m & Qt::ShiftModifier ? window::kShiftKey : 0) |
           (m & Qt::ControlModifier ? window::kControlKey : 0) |
           (m & Qt::AltModifier ? window::kAltKey : 0) |
           (m & Qt::MetaModifier ? window::kMetaKey : 0);
}

// Raw keys only: which ones the canvas takes, and what they do, is the
// core's. Tab and the rest stay Qt's.
bool Surface::key(QKeyEvent* e, bool down) {
    const window::Key k = coreKey(e);
    const int modifiers = coreModifiers(e);
    if (!window::Input::takesKey(k, modifiers, true)) return false;
    // A held key repeats as releases and presses, each marked a repeat.
    if (!down && e->isAutoRepeat()) return true;
    if (onKey) onKey(k, down, (modifiers & window::kShiftKey) != 0, e->isAutoRepeat());
    return true;
}

void Surface::keyPressEvent(QKeyEvent* e) {
    if (!key(e, true)) QWidget::keyPressEvent(e);
}

void Surface::keyReleaseEvent(QKeyEvent* e) {
    if (!key(e, false)) QWidget::keyReleaseEvent(e);
}

void Surface::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    if (onFocus) onFocus(true);
    parentWidget()->update();  // the frame's focus outline
}

void Surface::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    if (onFocus) onFocus(false);
    parentWidget()->update();
}

bool Surface::event(QEvent* e) {
    switch (e->type()) {
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
            touch(static_cast<QTouchEvent*>(e));
            e->accept();
            return true;
        default:
            return QWidget::event(e);
    }
}

// ---- Canvas

Canvas::Canvas(QWidget* parent, paint::Bitmap& bitmap, window::Overlays& overlays)
    : QFrame(parent), bitmap_(bitmap) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setFixedSize(kWidth + 4, kHeight + 4);
    surface_ = new Surface(this, bitmap_, overlays);
    surface_->move(2, 2);
}

// While the drawing surface has the keyboard's focus its frame is drawn as
// a dark outline, plain against the window's green.
void Canvas::paintEvent(QPaintEvent* e) {
    QFrame::paintEvent(e);
    if (!surface_->hasFocus()) return;
    QPainter p(this);
    p.fillRect(QRect(0, 0, width(), 2), QColor::fromRgb(kFocusRgb));
    p.fillRect(QRect(0, height() - 2, width(), 2), QColor::fromRgb(kFocusRgb));
    p.fillRect(QRect(0, 0, 2, height()), QColor::fromRgb(kFocusRgb));
    p.fillRect(QRect(width() - 2, 0, 2, height()), QColor::fromRgb(kFocusRgb));
}
