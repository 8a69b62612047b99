#include "app/Canvas.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTabletEvent>
#include <algorithm>
#include <cmath>

namespace {

// Liang-Barsky: Qt's rasteriser copes badly with end points millions of
// pixels away, and the straight lines and dragged sides may have them.
bool clipSegment(const QRectF& r, double x1, double y1, double x2, double y2, QLineF& out) {
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
        return false;
    double t0 = 0, t1 = 1;
    const double dx = x2 - x1, dy = y2 - y1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - r.left(), r.right() - x1, y1 - r.top(), r.bottom() - y1};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    // With end points 1e30 and more away, x1 + t * dx cancels and can miss
    // the area by 1e14, which overflowed the integer repaint rectangle; the
    // true points lie inside it, so they are kept there.
    auto inX = [&](double v) { return std::clamp(v, r.left(), r.right()); };
    auto inY = [&](double v) { return std::clamp(v, r.top(), r.bottom()); };
    out = QLineF(inX(x1 + t0 * dx), inY(y1 + t0 * dy), inX(x1 + t1 * dx), inY(y1 + t1 * dy));
    return true;
}

int mouseButtonCode(Qt::MouseButton b) {
    switch (b) {
        case Qt::LeftButton:
            return kLeftButton;
        case Qt::RightButton:
            return kRightButton;
        case Qt::MiddleButton:
            return kMiddleButton;
        default:
            return 0;
    }
}

int mouseButtonsCode(Qt::MouseButtons bs) {
    int code = 0;
    if (bs & Qt::LeftButton) code |= kLeftButton;
    if (bs & Qt::RightButton) code |= kRightButton;
    if (bs & Qt::MiddleButton) code |= kMiddleButton;
    return code;
}

// The pixel under the pointer, also where the toolkit reports fractions.
float pixelOf(double v) {
    return float(std::floor(v));
}

const QRectF kPaintArea(-8, -8, Canvas::kWidth + 16, Canvas::kHeight + 16);

}  // namespace

// ---- LineControl

template <typename F>
void LineControl::change(F&& f) {
    QLineF before, after;
    const bool was = visible_ && clippedTo(kPaintArea, before);
    f();
    if (was) owner_->updateAlong(before, width_);
    if (visible_ && clippedTo(kPaintArea, after)) owner_->updateAlong(after, width_);
}

void LineControl::setStart(double x, double y) {
    if (x == x1_ && y == y1_) return;
    change([&] { x1_ = x, y1_ = y; });
}
void LineControl::setEnd(double x, double y) {
    if (x == x2_ && y == y2_) return;
    change([&] { x2_ = x, y2_ = y; });
}
void LineControl::setColor(const QColor& c) {
    if (c == color_) return;
    change([&] { color_ = c; });
}
void LineControl::setVisible(bool v) {
    if (v == visible_) return;
    change([&] { visible_ = v; });
}

bool LineControl::clippedTo(const QRectF& area, QLineF& out) const {
    return clipSegment(area, x1_, y1_, x2_, y2_, out);
}

// ---- ShapeControl

template <typename F>
void ShapeControl::change(F&& f) {
    const QRect before = bounds();
    f();
    owner_->overlayChanged(before, bounds());
}

void ShapeControl::setLeft(double v) {
    if (v != left_) change([&] { left_ = v; });
}
void ShapeControl::setTop(double v) {
    if (v != top_) change([&] { top_ = v; });
}
void ShapeControl::setWidth(int w) {
    if (w != width_) change([&] { width_ = w; });
}
void ShapeControl::setVisible(bool v) {
    if (v != visible_) change([&] { visible_ = v; });
}

QRect ShapeControl::bounds() const {
    if (!visible_ || !std::isfinite(left_) || !std::isfinite(top_)) return {};
    if (left_ > Canvas::kWidth + 8 || top_ > Canvas::kHeight + 8 || left_ + width_ < -8 ||
        top_ + height_ < -8)
        return {};
    return QRect(int(std::floor(left_)) - 2, int(std::floor(top_)) - 2, width_ + 4, height_ + 4);
}

// ---- Surface

Surface::Surface(QWidget* parent, paint::Bitmap& bitmap)
    : QWidget(parent),
      bitmap_(bitmap),
      image_(reinterpret_cast<const uchar*>(bitmap.data()), bitmap.width(), bitmap.height(),
             bitmap.bytesPerLine(), QImage::Format_RGB32),
      shape_(new ShapeControl(this)) {
    setFixedSize(bitmap.width(), bitmap.height());
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_StaticContents);
    // Moves without a button held reach the handlers too: the eraser
    // outline follows the hovering pointer, or pen.
    setMouseTracking(true);
    setTabletTracking(true);
    setCursor(Qt::CrossCursor);
}

LineControl* Surface::createLine(LineControl::Layer layer, QColor color, int width, bool visible) {
    lines_.emplace_back(new LineControl(this, layer, color, width, visible));
    return lines_.back().get();
}

void Surface::showBitmapChanges() {
    for (const paint::Rect& r : bitmap_.takeDamage())
        update(QRect(QPoint(r.x0, r.y0), QPoint(r.x1, r.y1)));
}

// A long slanted side moved by a pixel changes a thin band along it, not its
// bounding box: repaint it as short pieces.
void Surface::updateAlong(const QLineF& seg, int width) {
    constexpr double kPiece = 32;
    // A level or upright line (the grid) is its own thin box: one piece.
    const bool straight = seg.dx() == 0 || seg.dy() == 0;
    const int pieces = straight ? 1 : std::max(1, int(std::ceil(seg.length() / kPiece)));
    const int pad = width / 2 + 2;
    for (int i = 0; i < pieces; ++i) {
        const QPointF a = seg.pointAt(double(i) / pieces), b = seg.pointAt(double(i + 1) / pieces);
        update(QRectF(a, b).normalized().toAlignedRect().adjusted(-pad, -pad, pad, pad));
    }
}

void Surface::overlayChanged(const QRect& before, const QRect& after) {
    if (!before.isEmpty()) update(before);
    if (!after.isEmpty()) update(after);
}

void Surface::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    // Above a device pixel ratio of 1 each canvas pixel becomes a sharp
    // block of screen pixels, not a blur.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (const QRect& r : e->region()) p.drawImage(r, image_, r);

    p.setRenderHint(QPainter::Antialiasing, false);
    const QRectF area = e->rect().adjusted(-8, -8, 8, 8);
    for (auto layer : {LineControl::Layer::Grid, LineControl::Layer::Figure}) {
        for (const auto& l : lines_) {
            QLineF seg;
            if (l->layer() != layer || !l->isVisible() || !l->clippedTo(area, seg)) continue;
            p.setPen(QPen(l->color(), l->width(), Qt::SolidLine,
                          l->width() > 1 ? Qt::RoundCap : Qt::FlatCap));
            p.drawLine(seg);
        }
    }
    const ShapeControl& s = *shape_;
    if (s.isVisible() && !s.bounds().isEmpty()) {
        const int d = std::min(s.width(), s.height());
        // The box is centred on the pointer's pixel, the square (x, y) to
        // (x + 1, y + 1) here, and the eraser's band on that square's middle:
        // so is the ring, d pixels across. At one device pixel per pixel an
        // aliased one-pixel pen fills the pixel right of and below its path;
        // scaled up it straddles the path, which then runs through the
        // middles of the ring's pixels.
        const double ring = p.device()->devicePixelRatioF() > 1 ? 0.5 : 0.0;
        const QPointF corner(s.left() + (s.width() - d + 1) / 2.0 + ring,
                             s.top() + (s.height() - d + 1) / 2.0 + ring);
        p.setPen(QPen(s.color(), 1));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(corner, QSizeF(d - 1, d - 1)));
    }
}

void Surface::mousePressEvent(QMouseEvent* e) {
    if (onMouseDown)
        onMouseDown(mouseButtonCode(e->button()), pixelOf(e->position().x()),
                    pixelOf(e->position().y()));
}

void Surface::mouseMoveEvent(QMouseEvent* e) {
    if (onMouseMove)
        onMouseMove(mouseButtonsCode(e->buttons()), pixelOf(e->position().x()),
                    pixelOf(e->position().y()));
}

void Surface::mouseReleaseEvent(QMouseEvent* e) {
    if (onMouseUp)
        onMouseUp(mouseButtonCode(e->button()), pixelOf(e->position().x()),
                  pixelOf(e->position().y()));
}

// A pen works the canvas as the mouse does, its tip as the left button.
// Taking the event keeps Qt from also making a mouse event of it. A finger
// needs nothing here: Qt turns an untaken touch into mouse events.
void Surface::tabletEvent(QTabletEvent* e) {
    const QEvent::Type type = e->type();
    if (type != QEvent::TabletPress && type != QEvent::TabletMove &&
        type != QEvent::TabletRelease) {
        e->ignore();
        return;
    }
    e->accept();
    const float x = pixelOf(e->position().x()), y = pixelOf(e->position().y());
    // As Qt does for the mouse: a press or release somewhere new is first a
    // move there, with the buttons held before it.
    if (type != QEvent::TabletMove && penAt_ != QPointF(x, y) && onMouseMove)
        onMouseMove(mouseButtonsCode(e->buttons() ^ e->button()), x, y);
    penAt_ = QPointF(x, y);
    const int button = mouseButtonCode(e->button());
    if (type == QEvent::TabletPress && onMouseDown) onMouseDown(button, x, y);
    if (type == QEvent::TabletMove && onMouseMove)
        onMouseMove(mouseButtonsCode(e->buttons()), x, y);
    if (type == QEvent::TabletRelease && onMouseUp) onMouseUp(button, x, y);
}

// ---- Canvas

Canvas::Canvas(QWidget* parent) : QFrame(parent), bitmap_(kWidth, kHeight) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setFixedSize(kWidth + 4, kHeight + 4);
    surface_ = new Surface(this, bitmap_);
    surface_->move(2, 2);
}
