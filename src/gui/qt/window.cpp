/*
 * Implements Window and its MDI client and child windows on Qt widgets. Each Window holds a
 * WindowImpl with three parts. The widget is what gets placed, titled and shown. The paint target
 * receives drawing, the cursor and the scroll bar. A TimerHost maps toolkit timer ids back to the
 * window's own ids. EventWidget passes paint, mouse, wheel, resize and close events to its owner
 * Window. Windows built by adoption point the impl's owner fields at themselves. When the widget
 * sits in a QMdiSubWindow, placement, caption, icon and closing go to that frame.
 */
#include "gui/window.h"

#include "gui/host.h"
#include "gui/qt/impl.h"
#include "gui/keys.h"
#include "gui/resource_library.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QPixmap>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTimerEvent>
#include <QWheelEvent>

#include <algorithm>

namespace gui {

// The explicit size keeps embedded nulls and avoids a strlen.
QString ToQ(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
std::string FromQ(const QString& s) { return s.toUtf8().toStdString(); }
// The resulting QColor is always fully opaque.
QColor ToQ(Color c) { return QColor(c.r, c.g, c.b); }

// ---- EventWidget -------------------------------------------------------------------------------

EventWidget::EventWidget(Window* owner, QWidget* parent) : QWidget(parent), owner(owner) {
    // Mouse tracking delivers move events even when no button is held.
    setMouseTracking(true);
    // The owner paints every pixel, so Qt skips erasing the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

void EventWidget::paintEvent(QPaintEvent* e) {
    QPainter painter(this);
    // The SurfaceImpl lives on the stack and borrows this event's painter. The Surface does not
    // own either, so all three end with the event.
    SurfaceImpl impl;
    impl.painter = &painter;
    Surface surface(&impl);
    const QRect r = e->rect();
    // Qt's rect has inclusive right and bottom edges, and adding 1 makes them exclusive: a QRect
    // spanning 0..99 becomes right 100.
    owner->Paint(surface, Rect{r.left(), r.top(), r.right() + 1, r.bottom() + 1});
}

namespace {
MouseButton ButtonOf(Qt::MouseButton b) {
    // Any other button, including the left one, is reported as Left.
    if (b == Qt::RightButton) return MouseButton::Right;
    if (b == Qt::MiddleButton) return MouseButton::Middle;
    return MouseButton::Left;
}
Point PointOf(QMouseEvent* e) {
    // Fractional positions are rounded to whole pixels.
    const QPoint p = e->position().toPoint();
    return Point{p.x(), p.y()};
}
} // namespace

void EventWidget::mousePressEvent(QMouseEvent* e) { owner->OnMouseDown(ButtonOf(e->button()), PointOf(e)); }
void EventWidget::mouseReleaseEvent(QMouseEvent* e) { owner->OnMouseUp(ButtonOf(e->button()), PointOf(e)); }
void EventWidget::mouseDoubleClickEvent(QMouseEvent* e) { owner->OnDoubleClick(ButtonOf(e->button()), PointOf(e)); }
void EventWidget::mouseMoveEvent(QMouseEvent* e) { owner->OnMouseMove(PointOf(e)); }
void EventWidget::resizeEvent(QResizeEvent*) {
    // The scroll bar keeps to the right edge.
    if (!owner) return;
    // Placing the bar again with its current visibility moves it to the new right edge before the
    // owner handles the size change.
    if (QScrollBar* bar = owner->Impl()->vscroll) owner->ShowScrollBar(!bar->isHidden());
    owner->OnSize();
}
void EventWidget::closeEvent(QCloseEvent* e) {
    // The owner can veto the close. An ignored event leaves the widget open.
    if (owner->CanClose()) {
        owner->OnClose();
        e->accept();
    } else {
        e->ignore();
    }
}
void EventWidget::wheelEvent(QWheelEvent* e) {
    const int delta = e->angleDelta().y();
    if (delta == 0) return;
    // A notch is 120 units. For example, 240 gives 2 steps, while a small touchpad delta of 30
    // still gives 1, and -30 gives -1.
    const int steps = delta > 0 ? std::max(1, delta / 120) : std::min(-1, delta / 120);
    // If the owner handles the wheel, with Ctrl passed as a flag, nothing else happens.
    if (owner->OnWheel(steps, (e->modifiers() & Qt::ControlModifier) != 0)) return;
    // Otherwise the wheel scrolls as the scroll bar's arrows do.
    if (!owner->Impl()->vscroll || !owner->Impl()->vscroll->isVisible()) return;
    // One line step per event whatever the delta. The position argument is unused for line steps
    // and passed as 0.
    owner->OnVScroll(delta > 0 ? ScrollAction::LineUp : ScrollAction::LineDown, 0);
}

void TimerHost::timerEvent(QTimerEvent* e) {
    auto it = idOfToolkit.find(e->timerId());
    // Timer ids that the map does not know are ignored.
    if (it != idOfToolkit.end()) owner->OnTimer(it->second);
}

std::unique_ptr<WindowImpl> MakeWindowImpl(Window* owner, QWidget* widget, QWidget* paintTarget) {
    auto impl = std::make_unique<WindowImpl>();
    impl->owner = owner;
    impl->widget = widget;
    // Without a separate paint target, the widget itself is painted. The TimerHost created here is
    // deleted by ~Window.
    impl->paintTarget = paintTarget ? paintTarget : widget;
    impl->timers = new TimerHost(owner);
    return impl;
}

// ---- Window ------------------------------------------------------------------------------------

Window::Window(Window* parent) {
    // A child widget is parented to the parent window's paint target.
    QWidget* parentWidget = parent && parent->impl_ ? parent->impl_->paintTarget : nullptr;
    auto* w = new EventWidget(this, parentWidget);
    impl_ = MakeWindowImpl(this, w, w);
}

Window::Window(AdoptTag, std::unique_ptr<WindowImpl> impl) : impl_(std::move(impl)) {
    // The impl was built before this object existed, so the window, timer and event-widget owner
    // pointers are set to it here.
    if (impl_) impl_->owner = this;
    if (impl_ && impl_->timers) impl_->timers->owner = this;
    if (auto* ew = dynamic_cast<EventWidget*>(impl_ ? impl_->paintTarget : nullptr)) ew->owner = this;
}

Window::~Window() {
    if (!impl_) return;
    // Timers are always deleted. The widget is deleted only when ownsWidget says so.
    delete impl_->timers;
    if (impl_->ownsWidget && impl_->widget) delete impl_->widget.data();
}

void Window::Send(Window* target, int code, int family) {
    // Calls the handler at once on this thread. A null target is ignored.
    if (target) target->OnUser(code, family);
}

void Window::Post(Window* target, int code, int family) {
    if (!target || !target->impl_ || !target->impl_->widget) return;
    // The widget is the context: a post to a window that is gone is dropped.
    QMetaObject::invokeMethod(
        target->impl_->widget.data(), [target, code, family] { target->OnUser(code, family); },
        Qt::QueuedConnection);
}

bool Window::SetTimer(int id, int milliseconds) {
    TimerHost* t = impl_->timers;
    // Setting an id that is already running restarts it from scratch.
    KillTimer(id);
    t->running[id] = true;
    // Without real timers the id only counts as running. No toolkit timer is started, so OnTimer
    // never fires from here.
    if (!Host::Get().RealTimers()) return true;
    int tid = t->startTimer(milliseconds);
    // startTimer returns 0 on failure, and the id is then no longer running.
    if (tid == 0) {
        t->running.erase(id);
        return false;
    }
    // Both maps are kept in step, so KillTimer and timerEvent can look up either side.
    t->toolkitOfId[id] = tid;
    t->idOfToolkit[tid] = id;
    return true;
}

void Window::KillTimer(int id) {
    TimerHost* t = impl_->timers;
    // Killing an id that is not running does nothing.
    auto it = t->toolkitOfId.find(id);
    if (it != t->toolkitOfId.end()) {
        t->killTimer(it->second);
        t->idOfToolkit.erase(it->second);
        t->toolkitOfId.erase(it);
    }
    t->running.erase(id);
}

bool Window::TimerRunning(int id) const { return impl_->timers->running.count(id) != 0; }

void Window::Invalidate() {
    // Schedules a repaint. UpdateNow repaints before it returns.
    if (impl_->paintTarget) impl_->paintTarget->update();
}

void Window::UpdateNow() {
    if (impl_->paintTarget) impl_->paintTarget->repaint();
}

void Window::ShowScrollBar(bool show) {
    // The bar is created on first use, as a child of the paint target.
    if (!impl_->vscroll) {
        auto* bar = new QScrollBar(Qt::Vertical, impl_->paintTarget);
        impl_->vscroll = bar;
        QObject::connect(bar, &QScrollBar::actionTriggered, bar, [this, bar](int action) {
            ScrollAction a = ScrollAction::Track;
            switch (action) {
            case QAbstractSlider::SliderSingleStepAdd: a = ScrollAction::LineDown; break;
            case QAbstractSlider::SliderSingleStepSub: a = ScrollAction::LineUp; break;
            case QAbstractSlider::SliderPageStepAdd: a = ScrollAction::PageDown; break;
            case QAbstractSlider::SliderPageStepSub: a = ScrollAction::PageUp; break;
            case QAbstractSlider::SliderToMinimum: a = ScrollAction::Top; break;
            case QAbstractSlider::SliderToMaximum: a = ScrollAction::Bottom; break;
            case QAbstractSlider::SliderMove: a = ScrollAction::Track; break;
            // Other slider actions are ignored.
            default: return;
            }
            const int pos = bar->sliderPosition();
            // The window decides where the bar ends up.
            const int old = bar->value();
            // The bar is held at its current value. The window receives the proposed position and
            // moves the bar itself through SetScrollPos.
            bar->setSliderPosition(old);
            OnVScroll(a, pos);
        });
    }
    QWidget* w = impl_->paintTarget;
    const int width = impl_->vscroll->sizeHint().width();
    // Full height at the right edge, with the style's preferred width.
    impl_->vscroll->setGeometry(w->width() - width, 0, width, w->height());
    impl_->vscroll->setVisible(show);
}

void Window::SetScrollRange(int minimum, int maximum) {
    if (!impl_->vscroll) ShowScrollBar(true);
    impl_->vscroll->setRange(minimum, maximum);
    // A page step of 1. Calling this creates and shows the bar if none exists yet.
    impl_->vscroll->setPageStep(1);
}

void Window::SetScrollPos(int position) {
    if (!impl_->vscroll) ShowScrollBar(true);
    impl_->vscroll->setValue(position);
}

// Returns 0 when no bar exists.
int Window::ScrollPos() const { return impl_->vscroll ? impl_->vscroll->value() : 0; }

void Window::SetPointer(int pointerId) {
    // Setting the current pointer again does nothing. Id 0 restores the default cursor.
    if (impl_->pointer == pointerId) return;
    impl_->pointer = pointerId;
    if (pointerId == 0)
        impl_->paintTarget->unsetCursor();
    else
        impl_->paintTarget->setCursor(PointerCursor(pointerId));
}

int Window::Pointer() const { return impl_->pointer; }

void Window::ShowPopupMenu(int menuId, Point at) {
    // A null result, for an unknown menu, shows nothing.
    QMenu* menu = BuildMenu(menuId, impl_->paintTarget, this);
    if (!menu) return;
    // The popup is the menu's first pop-up when the resource wraps its items in one.
    QMenu* shown = menu;
    if (menu->actions().size() == 1 && menu->actions()[0]->menu()) shown = menu->actions()[0]->menu();
    RefreshMenu(shown, this);
    // Under scripting, the menu is built and refreshed but never shown, so nothing blocks.
    if (Host::Get().Scripted()) {
        delete menu;
        return;
    }
    // exec blocks until the menu closes. The menu is then deleted.
    shown->exec(impl_->paintTarget->mapToGlobal(QPoint(at.x, at.y)));
    delete menu;
}

void Window::SetGeometry(const Rect& r) {
    QWidget* w = impl_->widget;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w ? w->parentWidget() : nullptr)) w = sub;
    // Fixing the size before placing the window keeps the user from resizing it.
    if (w && impl_->fixedSize) w->setFixedSize(r.Width(), r.Height());
    if (w) w->setGeometry(r.left, r.top, r.Width(), r.Height());
    // The scroll bar follows the new size.
    if (impl_->vscroll) ShowScrollBar(!impl_->vscroll->isHidden());
}

Rect Window::ClientRect() const {
    QWidget* w = impl_->paintTarget;
    int width = w->width();
    // A visible scroll bar's width is left out of the client area.
    if (impl_->vscroll && !impl_->vscroll->isHidden()) width -= impl_->vscroll->width();
    return Rect{0, 0, width, w->height()};
}

Point Window::ScreenPoint(Point client) const {
    const QPoint p = impl_->paintTarget->mapToGlobal(QPoint(client.x, client.y));
    return Point{p.x(), p.y()};
}

void Window::SetCaption(const std::string& caption) {
    QWidget* w = impl_->widget;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w ? w->parentWidget() : nullptr)) w = sub;
    if (w) w->setWindowTitle(ToQ(caption));
}

void Window::SetIcon(const Bitmap& icon) {
    QWidget* w = impl_->widget;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w ? w->parentWidget() : nullptr)) w = sub;
    if (w && icon.Impl()) w->setWindowIcon(QIcon(QPixmap::fromImage(icon.Impl()->image)));
}

namespace {
QMdiSubWindow* SubWindowOf(const WindowImpl* impl) {
    QWidget* w = impl ? impl->widget.data() : nullptr;
    return qobject_cast<QMdiSubWindow*>(w ? w->parentWidget() : nullptr);
}
} // namespace

void Window::Activate() {
    if (QMdiSubWindow* sub = SubWindowOf(impl_.get())) {
        // Inside an MDI area, activating means making this sub-window the area's active one.
        if (QMdiArea* area = sub->mdiArea()) area->setActiveSubWindow(sub);
        return;
    }
    if (impl_->widget) impl_->widget->activateWindow();
}

bool Window::IsActive() const {
    if (QMdiSubWindow* sub = SubWindowOf(impl_.get())) {
        // The client's current window stays current while a dialog outside it has the focus.
        QMdiArea* area = sub->mdiArea();
        return area && area->currentSubWindow() == sub && sub->isVisible();
    }
    // Outside MDI, the window is active when its top-level window is.
    return impl_->widget && impl_->widget->isActiveWindow();
}

void Window::Show(bool show) {
    QWidget* w = impl_->widget;
    // Both the frame and the widget change visibility, so neither is left shown alone.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w ? w->parentWidget() : nullptr)) {
        sub->setVisible(show);
    }
    if (w) w->setVisible(show);
}

// Qt's isVisible is true only when every ancestor is shown as well.
bool Window::IsVisible() const { return impl_->widget && impl_->widget->isVisible(); }

void Window::Close() {
    QWidget* w = impl_->widget;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w ? w->parentWidget() : nullptr)) w = sub;
    // Closing a top-level EventWidget goes through closeEvent, where CanClose can refuse.
    if (w) w->close();
}

bool Window::GrabToPng(const std::string& path) {
    QWidget* w = impl_->widget;
    if (!w) return false;
    // False if there is no widget or the file cannot be written.
    return w->grab().save(ToQ(path), "PNG");
}

// ---- Client and child --------------------------------------------------------------------------

namespace {
class ClientArea : public QMdiArea {
public:
    ClientArea() {
        // The lambda passes each activation from the area to Activated.
        connect(this, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) { Activated(sub); });
    }
    Window* owner = nullptr;

    // Tells the windows inside when the front one changes. A dialog outside the client taking the
    // focus changes nothing here: the window in front stays the current one.
    void Activated(QMdiSubWindow* sub) {
        // A null sub, meaning no sub-window is active, and re-activating the current one are both
        // ignored. The QPointer becomes null if the earlier frame has been deleted.
        if (!sub || sub == current_) return;
        QPointer<QMdiSubWindow> before = current_;
        current_ = sub;
        if (before)
            if (auto* w = dynamic_cast<EventWidget*>(before->widget()); w && w->owner) w->owner->OnDeactivate();
        // OnDeactivate may activate another sub-window, which re-enters Activated and changes
        // current_. In that case OnActivate is skipped for this stale one.
        if (current_ == sub)
            if (auto* w = dynamic_cast<EventWidget*>(sub->widget()); w && w->owner) w->owner->OnActivate();
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QMdiArea::resizeEvent(e);
        // The area's own resize handling runs first, then the owner hears of the new size.
        if (owner) owner->OnSize();
    }

private:
    QPointer<QMdiSubWindow> current_;
};

std::unique_ptr<WindowImpl> MakeClientImpl() {
    auto* area = new ClientArea();
    // The grey shows wherever no sub-window covers the area.
    area->setBackground(QBrush(QColor(128, 128, 128)));
    return MakeWindowImpl(nullptr, area, area);
}

std::unique_ptr<WindowImpl> MakeChildImpl(ClientWindow* client, ChildFrame frame) {
    // The client's widget is the ClientArea made by MakeClientImpl, so the cast holds.
    auto* area = static_cast<QMdiArea*>(client->Impl()->widget.data());
    // The owner is null until the adopting Window constructor sets it.
    auto* w = new EventWidget(nullptr, nullptr);
    // The one document window fills its place without a caption bar of its own, so that the rows
    // the views count on fit the frame as on the old full-screen frame. Other windows keep their
    // caption and close box.
    const Qt::WindowFlags flags =
        frame == ChildFrame::None
            ? Qt::SubWindow | Qt::FramelessWindowHint
            : Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                  Qt::WindowCloseButtonHint;
    auto* sub = area->addSubWindow(w, flags);
    // Closing only hides the frame. ~ChildWindow deletes it.
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    auto impl = MakeWindowImpl(nullptr, w, w);
    impl->fixedSize = frame == ChildFrame::Fixed;
    return impl;
}
} // namespace

ClientWindow::ClientWindow() : Window(AdoptTag{}, MakeClientImpl()) {
    // Set after the Window constructor runs, so resizes before this point reach no owner.
    static_cast<ClientArea*>(Impl()->widget.data())->owner = this;
    // The frame owns the widget once it is set as its central widget.
    Impl()->ownsWidget = false;
}

ChildWindow::ChildWindow(ClientWindow* client, ChildFrame frame)
    : Window(AdoptTag{}, MakeChildImpl(client, frame)) {
    // ~ChildWindow deletes the frame and the widget itself, so ~Window must not.
    Impl()->ownsWidget = false;
}

ChildWindow::~ChildWindow() {
    QWidget* w = Impl()->widget;
    if (!w) return;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) {
        // Detaching the widget first keeps the frame's deletion from also deleting it. The widget
        // is then deleted on its own.
        sub->setWidget(nullptr);
        delete sub;
    }
    delete w;
}

} // namespace gui
