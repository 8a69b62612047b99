#include "desktop/Canvas.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTabletEvent>
#include <algorithm>
#include <cmath>

namespace {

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
      image_(reinterpret_cast<const uchar*>(bitmap.data()), bitmap.width(), bitmap.height(),
             bitmap.bytesPerLine(), QImage::Format_RGB32),
      shape_(this) {
    setFixedSize(bitmap.width(), bitmap.height());
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_StaticContents);
    // Moves without a button held reach the handlers too: the eraser
    // outline follows the hovering pointer, or pen.
    setMouseTracking(true);
    setTabletTracking(true);
    setCursor(Qt::CrossCursor);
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
    for (const QRect& r : e->region()) p.drawImage(r, image_, r);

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
    const window::ShapeOverlay& s = overlays_.shape();
    const bool onCanvas = std::isfinite(s.left) && std::isfinite(s.top) &&
                          s.left < Canvas::kWidth + 8 && s.top < Canvas::kHeight + 8 &&
                          s.left + s.width > -8 && s.top + s.height > -8;
    if (s.visible && onCanvas) {
        const int d = std::min(s.width, s.height);
        // The box is centred on the pointer's pixel, the square (x, y) to
        // (x + 1, y + 1) here, and the eraser's band on that square's middle:
        // so is the ring, d pixels across. At one device pixel per pixel an
        // aliased one-pixel pen fills the pixel right of and below its path;
        // scaled up it straddles the path, which then runs through the
        // middles of the ring's pixels.
        const double ring = p.device()->devicePixelRatioF() > 1 ? 0.5 : 0.0;
        const QPointF corner(s.left + (s.width - d + 1) / 2.0 + ring,
                             s.top + (s.height - d + 1) / 2.0 + ring);
        p.setPen(QPen(QColor::fromRgb(s.rgb), 1));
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

Canvas::Canvas(QWidget* parent, paint::Bitmap& bitmap, window::Overlays& overlays)
    : QFrame(parent), bitmap_(bitmap) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setFixedSize(kWidth + 4, kHeight + 4);
    surface_ = new Surface(this, bitmap_, overlays);
    surface_->move(2, 2);
}
