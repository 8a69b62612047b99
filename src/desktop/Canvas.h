#pragma once

#include <QColor>
#include <QFrame>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "paint/Bitmap.h"

class Surface;

// An overlay line segment above the bitmap (the sides, straight lines and
// grid). Setters repaint only what the change touched.
class LineControl {
public:
    enum class Layer { Grid, Figure };

    double x1() const { return x1_; }
    double y1() const { return y1_; }
    double x2() const { return x2_; }
    double y2() const { return y2_; }
    QColor color() const { return color_; }
    int width() const { return width_; }
    bool isVisible() const { return visible_; }
    Layer layer() const { return layer_; }

    void setStart(double x, double y);
    void setEnd(double x, double y);
    void setX1(double x) { setStart(x, y1_); }
    void setX2(double x) { setEnd(x, y2_); }
    void setColor(const QColor& c);
    void setVisible(bool v);

    // The part of the segment inside `area`, for painting; false if none.
    bool clippedTo(const QRectF& area, QLineF& out) const;

private:
    friend class Surface;
    LineControl(Surface* owner, Layer layer, QColor color, int width, bool visible)
        : owner_(owner), layer_(layer), color_(color), width_(width), visible_(visible) {}
    template <typename F>
    void change(F&& f);

    Surface* owner_;
    Layer layer_;
    double x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
    QColor color_;
    int width_;
    bool visible_;
};

// The eraser outline: a circle whose diameter is the smaller side of its box.
class ShapeControl {
public:
    double left() const { return left_; }
    double top() const { return top_; }
    int width() const { return width_; }
    int height() const { return height_; }
    bool isVisible() const { return visible_; }
    QColor color() const { return color_; }

    void setLeft(double v);
    void setTop(double v);
    void setWidth(int w);
    void setVisible(bool v);

private:
    friend class Surface;
    explicit ShapeControl(Surface* owner) : owner_(owner) {}
    QRect bounds() const;
    template <typename F>
    void change(F&& f);

    Surface* owner_;
    double left_ = 504, top_ = 424;
    int width_ = 33, height_ = 17;
    bool visible_ = true;
    QColor color_{192, 192, 192};
};

// Mouse buttons as the handlers number them.
enum MouseButtonCode { kLeftButton = 1, kRightButton = 2, kMiddleButton = 4 };

// The drawable area of the canvas: shows the bitmap's own memory and the
// overlays above it, and reports the pointer in whole canvas pixels.
class Surface : public QWidget {
    Q_OBJECT
public:
    Surface(QWidget* parent, paint::Bitmap& bitmap);

    LineControl* createLine(LineControl::Layer layer, QColor color, int width, bool visible);
    ShapeControl* shape() { return shape_.get(); }

    // Repaints what the bitmap changed since the last call.
    void showBitmapChanges();
    void overlayChanged(const QRect& before, const QRect& after);
    void updateAlong(const QLineF& segment, int width);

    std::function<void(int button, float x, float y)> onMouseDown, onMouseMove, onMouseUp;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void tabletEvent(QTabletEvent* e) override;

private:
    paint::Bitmap& bitmap_;
    QImage image_;  // wraps bitmap_'s memory
    std::vector<std::unique_ptr<LineControl>> lines_;
    std::unique_ptr<ShapeControl> shape_;
    std::optional<QPointF> penAt_;  // where the pen was last reported
};

// The picture surface `gamen`: a sunken 2-pixel frame around the surface.
class Canvas : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 802;
    static constexpr int kHeight = 626;

    explicit Canvas(QWidget* parent);

    paint::Bitmap& bitmap() { return bitmap_; }
    const paint::Bitmap& bitmap() const { return bitmap_; }
    Surface* surface() { return surface_; }

private:
    paint::Bitmap bitmap_;
    Surface* surface_;
};
