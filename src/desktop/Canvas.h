#pragma once

#include <QColor>
#include <QFrame>
#include <QImage>
#include <QLineF>
#include <QPointF>
#include <QRect>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "paint/Bitmap.h"
#include "window/Input.h"
#include "window/Overlays.h"

class QKeyEvent;
class QTouchEvent;
class Surface;

// A key as the core names it (Key::Other for any it has no name for), and
// the modifiers held with it as KeyModifier bits.
window::Key coreKey(const QKeyEvent* e);
int coreModifiers(const QKeyEvent* e);

// A view of one overlay line of the core: what the canvas draws, and a
// handle for the shell's own tests.
class LineControl {
public:
    using Layer = window::Layer;
    LineControl(Surface* owner, window::LineId id) : owner_(owner), id_(id) {}

    double x1() const { return line().x1; }
    double y1() const { return line().y1; }
    double x2() const { return line().x2; }
    double y2() const { return line().y2; }
    QColor color() const { return QColor::fromRgb(line().rgb); }
    int width() const { return line().width; }
    bool isVisible() const { return line().visible; }
    Layer layer() const { return line().layer; }

    // As a handler would set it: the canvas repaints what changed.
    void setStart(double x, double y);
    void setEnd(double x, double y);
    void setX1(double x) { setStart(x, y1()); }
    void setX2(double x) { setEnd(x, y2()); }
    void setVisible(bool v);

    // The part of the segment inside `area`, as the canvas draws it; false
    // if none.
    bool clippedTo(const QRectF& area, QLineF& out) const;

private:
    const window::LineOverlay& line() const;
    Surface* owner_;
    window::LineId id_;
};

// A view of the eraser outline: a circle whose diameter is the smaller side
// of its box.
class ShapeControl {
public:
    explicit ShapeControl(Surface* owner) : owner_(owner) {}
    double left() const { return shape().left; }
    double top() const { return shape().top; }
    int width() const { return shape().width; }
    int height() const { return shape().height; }
    bool isVisible() const { return shape().visible; }
    QColor color() const { return QColor::fromRgb(shape().rgb); }

private:
    const window::ShapeOverlay& shape() const;
    Surface* owner_;
};

// The drawable area of the canvas: shows the core's bitmap straight from its
// memory and the core's overlay lines and outline above it, repaints only
// what the core says changed, and reports every mouse, finger and pen event
// on it, as it comes, in canvas pixels.
class Surface : public QWidget {
    Q_OBJECT
public:
    Surface(QWidget* parent, paint::Bitmap& bitmap, window::Overlays& overlays);

    window::Overlays& overlays() { return overlays_; }
    LineControl* line(window::LineId id) { return lines_[std::size_t(id)].get(); }
    ShapeControl* shape() { return &shape_; }

    // Repaints what the bitmap and the overlays changed since the last call.
    void showChanges();

    std::function<void(const window::PointerEvent&)> onPointer;
    // A key on the canvas while it has the focus, and the focus itself.
    std::function<void(window::Key, bool down, bool shift, bool repeat)> onKey;
    std::function<void(bool)> onFocus;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void tabletEvent(QTabletEvent* e) override;
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    bool key(QKeyEvent* e, bool down);
    void updateArea(const paint::Rect& r);
    void mouse(QMouseEvent* e, window::PointerAction action);
    void touch(QTouchEvent* e);
    void report(window::PointerAction action, int id, window::PointerKind kind, int button,
                int buttons, QPointF at);

    paint::Bitmap& bitmap_;
    window::Overlays& overlays_;
    // The bitmap holds palette indices, which Qt draws through a colour
    // table at several times the cost of its plain 32-bit blit: a repaint
    // expands them band by band into this strip of whole rows and draws that.
    static constexpr int kStripRows = 32;
    paint::Bitmap::ColourTable colours_;
    QImage strip_;
    std::vector<std::unique_ptr<LineControl>> lines_;
    ShapeControl shape_;
    std::vector<int> touching_;  // the fingers down, for a cancelled touch
};

// The picture surface `gamen`: a sunken 2-pixel frame around the surface.
class Canvas : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 802;
    static constexpr int kHeight = 626;
    // The focus outline: dark blue, 9:1 against the window's green.
    static constexpr QRgb kFocusRgb = 0xFF00307A;

    Canvas(QWidget* parent, paint::Bitmap& bitmap, window::Overlays& overlays);

    paint::Bitmap& bitmap() { return bitmap_; }
    const paint::Bitmap& bitmap() const { return bitmap_; }
    Surface* surface() { return surface_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    paint::Bitmap& bitmap_;
    Surface* surface_;
};
