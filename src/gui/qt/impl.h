// Private to the window layer: how its classes sit on the toolkit.
#pragma once

#include "gui/dialog.h"
#include "gui/frame.h"
#include "gui/surface.h"
#include "gui/window.h"

#include <QColor>
#include <QDialog>
#include <QImage>
#include <QMainWindow>
#include <QMdiArea>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <map>

class QScrollBar;
class QAction;
class QMenu;
class QToolBar;
class QLabel;

namespace gui {

QString ToQ(const std::string& s);
std::string FromQ(const QString& s);
QColor ToQ(Color c);

// The widget of a window that paints itself and takes the mouse.
class EventWidget : public QWidget {
public:
    EventWidget(Window* owner, QWidget* parent);
    Window* owner;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
};

// Receives the toolkit's timer events for a window.
class TimerHost : public QObject {
public:
    explicit TimerHost(Window* owner) : owner(owner) {}
    Window* owner;
    std::map<int, int> toolkitOfId; // our id -> toolkit timer id
    std::map<int, int> idOfToolkit;
    std::map<int, bool> running;

protected:
    void timerEvent(QTimerEvent* e) override;
};

struct WindowImpl {
    Window* owner = nullptr;
    QPointer<QWidget> widget;    // what the window is on the screen
    QWidget* paintTarget = nullptr; // where Paint draws (the EventWidget)
    TimerHost* timers = nullptr;
    QScrollBar* vscroll = nullptr;
    int pointer = 0;
    bool ownsWidget = true;
    bool fixedSize = false; // a window inside the client that cannot be sized
};

struct SurfaceImpl {
    QPainter* painter = nullptr;
    QPoint current;
    QColor textColor = Qt::black;
    QColor background = Qt::white;
    bool opaque = false;
    std::vector<DrawnText>* drawnTexts = nullptr;
};

struct BitmapImpl {
    QImage image;
};

std::unique_ptr<WindowImpl> MakeWindowImpl(Window* owner, QWidget* widget, QWidget* paintTarget);

// Pictures of the program by number for pointer shapes.
QCursor PointerCursor(int id);

// A menu of the resource library as toolkit menus; actions carry the command id as data.
QMenu* BuildMenu(int menuId, QWidget* parent, Window* commandTarget);
void RefreshMenu(QMenu* menu, Window* commandTarget);

// The toolkit widget of a dialog's control, for window-layer classes that sit in its place.
QWidget* ControlWidget(const Dialog& dialog, int id);

} // namespace gui
