#include "desktop/DesktopWindow.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QHash>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

#include "desktop/Fonts.h"

namespace {

QColor rgb(int v) {
    return QColor((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

void paintColours(QWidget* w, int textRgb, int backRgb) {
    QPalette pal = w->palette();
    if (textRgb >= 0) pal.setColor(QPalette::WindowText, rgb(textRgb));
    pal.setColor(QPalette::Window, rgb(backRgb >= 0 ? backRgb : window::kPanelGreen));
    w->setPalette(pal);
    w->setBackgroundRole(QPalette::Window);  // buttons would fill with the button colour
    w->setAutoFillBackground(true);
}

void setBold(QWidget* w, bool bold) {
    QFont f = w->font();
    if (f.bold() == bold) return;
    f.setBold(bold);
    w->setFont(f);
}

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// Qt makes a group of exclusive option buttons a single Tab stop, the button
// focused last. The window's group spans the line colours, the pens and the
// examples, which are enabled and shown at different times; so each button
// stays a Tab stop.
class OptionButton : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    void focusInEvent(QFocusEvent* e) override {
        QRadioButton::focusInEvent(e);
        for (QRadioButton* b :
             parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
            b->setFocusPolicy(Qt::StrongFocus);
    }
};

}  // namespace

std::vector<QAbstractButton*> Controls::options() const {
    std::vector<QAbstractButton*> v(Option1.begin(), Option1.end());
    v.insert(v.end(), Option2.begin(), Option2.end());
    v.insert(v.end(), Option3.begin(), Option3.end());
    return v;
}

DesktopWindow::DesktopWindow(QWidget* parent)
    : QWidget(parent), platform_(*this), core_(platform_) {
    setFixedSize(window::kClientWidth, window::kClientHeight);
    setWindowTitle(QString::fromUtf8(window::Form1::kCaption));
    paintColours(this, -1, window::kPanelGreen);
    buildControls();
    buildCanvas();
    setFocusOrder();
    connectInput();
    platform_.beforePrint = [this] { mirror(); };
    // Everything as the core's start-up left it.
    for (window::ControlId id = 0; id < window::ControlId(widgets_.size()); ++id) showControl(id);
    for (window::TextId id = 0; id < window::TextId(texts_.size()); ++id) showText(id);
    core_.controls().takeChanges();
    core_.overlays().takeTextChanges();
    core_.gamen().takeDamage();
    core_.overlays().takeDamage();
    core_.takeAnnouncements();
    describeCanvas();
}

// A print under way may take a moment to give up on a print service that
// does not answer: the window goes first.
DesktopWindow::~DesktopWindow() {
    hide();
}

void DesktopWindow::buildControls() {
    const window::Controls& records = core_.controls();
    QHash<QString, QWidget*> byKey;
    for (window::ControlId id = 0; id < window::ControlId(records.size()); ++id) {
        const window::ControlSpec& s = *records[id].spec;
        const QString caption = qs(records[id].caption);
        QWidget* w = nullptr;
        switch (s.kind) {
            case window::ControlKind::Label:
                w = new Label(this, s.fit,
                              s.fit == window::Fit::KeepRight ? window::kValueMinLeft : 0);
                w->setGeometry(s.x, s.y, s.w, s.h);
                break;
            case window::ControlKind::Button:
                w = new QPushButton(caption, this);
                break;
            // The sixteen siblings are one exclusive group for Qt too, as for
            // the core, so they read as option buttons to assistive technology.
            case window::ControlKind::Option:
                w = new OptionButton(caption, this);
                break;
            case window::ControlKind::Check:
                w = new QCheckBox(caption, this);
                break;
        }
        w->setStyle(layoutStyle());
        if (s.font.family)
            w->setFont(layoutFont(s.font.family, s.font.points, s.font.bold, s.font.stretch));
        if (s.kind != window::ControlKind::Button) paintColours(w, s.textRgb, s.backRgb);
        w->setGeometry(s.x, s.y, s.w, s.h);
        if (auto* l = qobject_cast<Label*>(w)) l->setCaption(caption);
        w->setObjectName(controlKey(s.name, s.index));
        // A label is named by its text, so a value read out is the value
        // shown; the other controls by their caption.
        if (s.kind != window::ControlKind::Label) w->setAccessibleName(caption);
        byKey.insert(w->objectName(), w);
        widgets_.push_back(w);
    }
    auto get = [&](const char* name, int index = -1) {
        return byKey.value(controlKey(name, index));
    };
    c_.Label1 = qobject_cast<Label*>(get("Label1"));
    c_.Command1 = qobject_cast<QPushButton*>(get("Command1"));
    c_.Command2 = qobject_cast<QPushButton*>(get("Command2"));
    c_.Command3 = qobject_cast<QPushButton*>(get("Command3"));
    c_.Command4 = qobject_cast<QPushButton*>(get("Command4"));
    c_.Command5 = qobject_cast<QPushButton*>(get("Command5"));
    c_.Command6 = qobject_cast<QPushButton*>(get("Command6"));
    c_.Check2 = qobject_cast<QCheckBox*>(get("Check2"));
    c_.Check3 = qobject_cast<QCheckBox*>(get("Check3"));
    for (int i = 0; i < 8; ++i) c_.Option1[i] = qobject_cast<QRadioButton*>(get("Option1", i));
    for (int i = 0; i < 4; ++i) {
        c_.Option2[i] = qobject_cast<QRadioButton*>(get("Option2", i));
        c_.Option3[i] = qobject_cast<QRadioButton*>(get("Option3", i));
        c_.Label3[i] = qobject_cast<Label*>(get("Label3", i));
        c_.Label5[i] = qobject_cast<Label*>(get("Label5", i));
        c_.Label6[i] = qobject_cast<Label*>(get("Label6", i));
    }
    for (int i = 0; i < 5; ++i) c_.Check1[i] = qobject_cast<QCheckBox*>(get("Check1", i));
    for (int i = 0; i < 2; ++i) c_.Label4[i] = qobject_cast<Label*>(get("Label4", i));
    describeControls();
}

// The descriptions and the keyboard's order are the core's.
void DesktopWindow::describeControls() {
    const window::Controls& k = core_.controls();
    for (window::ControlId id = 0; id < window::ControlId(k.size()); ++id)
        if (!k[id].description.empty())
            widgets_[std::size_t(id)]->setAccessibleDescription(
                QString::fromStdString(k[id].description));
}

void DesktopWindow::setFocusOrder() {
    std::vector<QWidget*> order;
    const window::Controls& k = core_.controls();
    for (window::ControlId id : k.readingOrder()) {
        if (id == k.canvasBefore()) order.push_back(c_.gamen->surface());
        if (k[id].spec->kind != window::ControlKind::Label)
            order.push_back(widgets_[std::size_t(id)]);
    }
    for (QWidget* w : order)
        if (w != c_.gamen->surface()) w->setFocusPolicy(Qt::StrongFocus);
    for (size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

void DesktopWindow::buildCanvas() {
    c_.gamen = new Canvas(this, core_.gamen(), core_.overlays());
    c_.gamen->setObjectName("gamen");
    c_.gamen->setAccessibleName(QStringLiteral("作図面"));
    c_.gamen->surface()->setAccessibleName(QStringLiteral("作図面"));
    announcer_ = new Announcer(this);
    c_.gamen->move(window::kCanvasLeft, window::kCanvasTop);
    Surface* s = c_.gamen->surface();
    c_.Shape1 = s->shape();
    const window::CanvasIds& ids = core_.canvas();
    for (std::size_t i = 0; i < 4; ++i) c_.Line1[i] = s->line(ids.Line1[i]);
    for (std::size_t i = 0; i < 5; ++i) c_.Line4[i] = s->line(ids.Line4[i]);
    for (window::LineId l : ids.Line2) c_.Line2.push_back(s->line(l));
    for (window::LineId l : ids.Line3) c_.Line3.push_back(s->line(l));

    const window::Overlays& o = core_.overlays();
    for (window::TextId id = 0; id < window::TextId(o.textCount()); ++id) {
        const window::TextOverlay& t = o.text(id);
        auto* l = new Label(s, window::Fit::KeepLeft);
        l->setFont(layoutFont(t.font.family, t.font.points, t.font.bold, t.font.stretch));
        paintColours(l, t.textRgb, t.backRgb);
        l->setObjectName(controlKey(t.name, t.index));
        // The canvas takes the pointer under its labels too: a label would
        // swallow the moves made with no button held.
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts_.push_back(l);
    }
    for (std::size_t i = 0; i < 4; ++i) c_.Label2[i] = texts_[std::size_t(ids.Label2[i])];
    c_.Label7 = texts_[std::size_t(ids.Label7)];
}

void DesktopWindow::connectInput() {
    for (window::ControlId id = 0; id < window::ControlId(widgets_.size()); ++id) {
        auto* b = qobject_cast<QAbstractButton*>(widgets_[std::size_t(id)]);
        if (!b) continue;
        b->installEventFilter(this);
        if (qobject_cast<QPushButton*>(b)) {
            connect(b, &QAbstractButton::clicked, this, [this, id] {
                core_.input().click(id);
                mirror();
            });
            continue;
        }
        // A click, Space, or an accessibility client's toggle: Qt has set
        // the tick already; the core decides, and the widget shows what it
        // decided (an option button the learner clicks again stays selected).
        const bool option = qobject_cast<QRadioButton*>(b) != nullptr;
        connect(b, &QAbstractButton::toggled, this, [this, id, b, option](bool checked) {
            // Qt clears the option button that was selected before; the core
            // does the same when it selects the new one.
            if (mirroring_ || (option && !checked)) return;
            core_.input().setChecked(id, checked);
            mirror();
            const bool kept = core_.controls()[id].checked;
            if (b->isChecked() != kept) {
                mirroring_ = true;
                b->setChecked(kept);
                mirroring_ = false;
            }
        });
    }
    c_.gamen->surface()->onPointer = [this](const window::PointerEvent& e) {
        run([&] { core_.input().pointer(e); });
    };
    c_.gamen->surface()->onKey = [this](window::Key k, bool down, bool shift, bool repeat) {
        run([&] {
            if (down)
                core_.input().canvasKeyDown(k, shift, repeat);
            else
                core_.input().canvasKeyUp(k);
        });
    };
    c_.gamen->surface()->onFocus = [this](bool focused) {
        run([&] { core_.input().canvasFocus(focused); });
    };
    platform_.onQuestion = [this](bool open) {
        run([&] {
            if (open)
                core_.input().questionOpened();
            else
                core_.input().questionAnswered();
        });
    };
}

// The keys that work a control go to the core, which decides what they do
// (Qt would click on every repeat of Enter, and an arrow key would select
// the neighbouring option button); Tab and the rest stay Qt's.
bool DesktopWindow::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease)
        return QWidget::eventFilter(watched, e);
    const auto* k = static_cast<QKeyEvent*>(e);
    const window::Key key = coreKey(k);
    if (!window::Input::takesKey(key, coreModifiers(k), false))
        return QWidget::eventFilter(watched, e);
    const auto it = std::find(widgets_.begin(), widgets_.end(), watched);
    if (it == widgets_.end()) return QWidget::eventFilter(watched, e);
    const auto id = window::ControlId(it - widgets_.begin());
    // A held key repeats as releases and presses, each marked a repeat.
    if (e->type() == QEvent::KeyRelease && k->isAutoRepeat()) return true;
    run([&] {
        if (e->type() == QEvent::KeyPress)
            core_.input().keyDown(id, key, k->isAutoRepeat());
        else
            core_.input().keyUp(id, key);
    });
    return true;
}

void DesktopWindow::showControl(window::ControlId id) {
    const window::Control& r = core_.controls()[id];
    QWidget* w = widgets_[std::size_t(id)];
    mirroring_ = true;
    if (w->isHidden() == r.visible) w->setVisible(r.visible);
    if (w->isEnabled() != r.enabled) w->setEnabled(r.enabled);
    setBold(w, r.bold);
    if (auto* l = qobject_cast<Label*>(w))
        l->setCaption(qs(r.caption));
    else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        if (b->isChecked() != r.checked) b->setChecked(r.checked);
        if (b->text() != qs(r.caption)) b->setText(qs(r.caption));
    }
    mirroring_ = false;
}

void DesktopWindow::showText(window::TextId id) {
    const window::TextOverlay& t = core_.overlays().text(id);
    Label* l = texts_[std::size_t(id)];
    l->setCaption(qs(t.caption));
    l->placeAt(t.left, t.top);
    if (l->isHidden() == t.visible) l->setVisible(t.visible);
}

void DesktopWindow::mirror() {
    bool changed = false;
    for (window::ControlId id : core_.controls().takeChanges()) {
        showControl(id);
        changed = true;
    }
    for (window::TextId id : core_.overlays().takeTextChanges()) showText(id);
    c_.gamen->surface()->showChanges();
    if (changed || chosen_ != core_.input().chosenVertex()) describeCanvas();
    for (const std::string& said : core_.takeAnnouncements()) announcer_->say(qs(said));
}

// The figure in words, on the canvas and on its drawing surface (which takes
// the focus); a screen reader hears of each change.
void DesktopWindow::describeCanvas() {
    chosen_ = core_.input().chosenVertex();
    const QString d = qs(core_.figureDescription());
    if (d == c_.gamen->accessibleDescription()) return;
    for (QWidget* w :
         {static_cast<QWidget*>(c_.gamen), static_cast<QWidget*>(c_.gamen->surface())}) {
        w->setAccessibleDescription(d);
        QAccessibleEvent ev(w, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&ev);
    }
}

// ---- Announcer

namespace {

// A status bar to assistive technology: its name is what was last said.
class AnnouncerAccessible : public QAccessibleWidget {
public:
    explicit AnnouncerAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::StatusBar) {}
};

QAccessibleInterface* announcerFactory(const QString& key, QObject* o) {
    if (key == QLatin1String("Announcer") && o && o->isWidgetType())
        return new AnnouncerAccessible(static_cast<QWidget*>(o));
    return nullptr;
}

}  // namespace

Announcer::Announcer(QWidget* parent) : QWidget(parent) {
    static const bool installed = [] {
        QAccessible::installFactory(announcerFactory);
        return true;
    }();
    (void)installed;
    // No room on the window's layout: it is heard, not seen.
    setGeometry(0, 0, 0, 0);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QString());
}

void Announcer::say(const QString& text) {
    // The same words again are news again: the name goes through empty.
    if (accessibleName() == text) setAccessibleName(QString());
    setAccessibleName(text);
    QAccessibleEvent ev(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&ev);
    ++said_;
}
