/*
 * Turns a frame window into a Qt main window with a menu bar, tool bars and a status bar, and
 * routes its commands and keys back to the Window object. Menus are built from the resource
 * library. Each action carries its command id as data, which ties a click to OnCommand and a state
 * query to OnCommandEnable. RefreshCommands gathers each command's enabled and checked state into
 * a cache that StateOf reads. A popup refreshes its own items when it opens, and a 250 ms timer
 * calls RefreshCommands unless the host is scripted. An application-wide event filter sends key
 * presses in the main window to OnKeyDown and OnKeyUp. Tool bars and status panes are stored in
 * vectors and addressed by the index their Add call returns.
 */
#include "gui/frame.h"

#include "gui/host.h"
#include "gui/qt/impl.h"
#include "gui/keys.h"
#include "gui/resource_library.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <functional>

namespace gui {

// ---- menus -------------------------------------------------------------------------------------

namespace {
// A null text becomes an empty label. The id stored as data is how FindAction, RefreshMenu and
// RefreshCommands map the action back to its command. The action owns the connection, so the
// connection ends when the action is deleted.
QAction* AddItem(QMenu* menu, int id, const char* text, Window* target) {
    QAction* a = menu->addAction(ToQ(text ? text : ""));
    a->setData(id);
    QObject::connect(a, &QAction::triggered, a, [target, id] { target->OnCommand(id); });
    return a;
}

// Reads entries through the caller's pointer, advancing it, until end or an EndPopup. A Popup
// recurses with the same pointer, so the outer loop resumes after the matching EndPopup. Example:
// [Popup File, Item 10, EndPopup, Item 20] gives a File submenu holding item 10, followed by item
// 20 at the outer level.
void FillMenu(QMenu* menu, const vdxres::MenuEntry*& e, const vdxres::MenuEntry* end,
              Window* target) {
    while (e < end) {
        const vdxres::MenuEntry& entry = *e++;
        switch (entry.kind) {
        case vdxres::MenuKind::Item: AddItem(menu, entry.id, entry.text, target); break;
        // A separator without an id stores -1, so a lookup of id 0 never lands on it.
        case vdxres::MenuKind::Separator: menu->addSeparator()->setData(entry.id ? entry.id : -1); break;
        case vdxres::MenuKind::Popup: {
            QMenu* sub = menu->addMenu(ToQ(entry.text ? entry.text : ""));
            sub->menuAction()->setData(entry.id);
            // A popup refreshes its own items just before it opens, so its enabled and checked
            // marks are current even between timer ticks.
            QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, target] { RefreshMenu(sub, target); });
            FillMenu(sub, e, end, target);
            break;
        }
        case vdxres::MenuKind::EndPopup: return;
        }
    }
}

// Visits the actions depth-first, entering a submenu right after the action that owns it.
void ForEachAction(QMenu* menu, const std::function<void(QAction*)>& f) {
    for (QAction* a : menu->actions()) {
        f(a);
        if (a->menu()) ForEachAction(a->menu(), f);
    }
}
} // namespace

// Returns null when the resource library has no menu with this id.
QMenu* BuildMenu(int menuId, QWidget* parent, Window* commandTarget) {
    const vdxres::Menu* m = vdxres::FindMenu(Resources(), menuId);
    if (!m) return nullptr;
    auto* menu = new QMenu(parent);
    const vdxres::MenuEntry* e = m->entries;
    FillMenu(menu, e, m->entries + m->count, commandTarget);
    return menu;
}

// Refreshes only the menu's direct actions, skipping separators and ids of zero or less. Nested
// popups refresh through their own aboutToShow connection. An action that opens a submenu is only
// enabled or disabled, never made checkable.
void RefreshMenu(QMenu* menu, Window* target) {
    for (QAction* a : menu->actions()) {
        const int id = a->data().toInt();
        if (id <= 0 || a->isSeparator()) continue;
        CommandState s;
        target->OnCommandEnable(id, s);
        a->setEnabled(s.enabled);
        if (!a->menu()) {
            // An item becomes checkable the first time it is reported checked and stays checkable
            // afterwards, so it can still be unchecked. An item never reported checked stays
            // plain.
            a->setCheckable(s.checked || a->isChecked());
            a->setChecked(s.checked);
        }
    }
}

// ---- frame -------------------------------------------------------------------------------------

namespace {
class MainWidget : public QMainWindow {
public:
    FrameWindow* owner = nullptr;

protected:
    // Asks the owner first. If it refuses, the event is ignored and the window stays open. owner
    // is set in the FrameWindow constructor before the window can be closed.
    void closeEvent(QCloseEvent* e) override {
        if (owner->CanClose()) {
            owner->OnClose();
            e->accept();
        } else {
            e->ignore();
        }
    }
};

// Sees every key of the frame before the windows inside it do.
class KeyFilter : public QObject {
public:
    explicit KeyFilter(FrameWindow* frame, QWidget* main) : frame(frame), main(main) {}
    FrameWindow* frame;
    QWidget* main;

protected:
    // Handles only key events, only when no modal dialog is open, and only for widgets whose
    // top-level window is this frame. Unmapped keys and Alt fall through to Qt. Every other key is
    // consumed, so the focused child never receives it. Auto-repeat calls OnKeyDown again each
    // time, but OnKeyUp runs only for the real release.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) return false;
        if (QApplication::activeModalWidget()) return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || w->window() != main) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        const int vk = VirtualKeyOf(k->key());
        if (vk == 0) return false;
        // The menu bar keeps its own Alt handling.
        if (vk == vk::Menu) return false;
        // Only Ctrl and Shift are passed on; other modifiers are dropped.
        const KeyModifiers held{(k->modifiers() & Qt::ControlModifier) != 0,
                                (k->modifiers() & Qt::ShiftModifier) != 0};
        if (e->type() == QEvent::KeyPress)
            frame->OnKeyDown(vk, held);
        else if (!k->isAutoRepeat())
            frame->OnKeyUp(vk, held);
        return true;
    }
};
} // namespace

// states is filled by RefreshCommands and read by StateOf. toolBars and panes are indexed by the
// values AddToolBar and AddStatusPane return.
struct FrameImpl {
    MainWidget* main = nullptr;
    ClientWindow* client = nullptr;
    QMenuBar* menuBar = nullptr;
    std::vector<QToolBar*> toolBars;
    std::vector<QLabel*> panes;
    std::map<int, CommandState> states;
    QTimer* refresh = nullptr;
    KeyFilter* keys = nullptr;
};

namespace {
// Creates the main widget before the Window base is built, because the base takes the impl. The
// main widget serves as both the window's widget and its paint target.
std::unique_ptr<WindowImpl> MakeFrameImpl(FrameImpl* frame) {
    frame->main = new MainWidget();
    return MakeWindowImpl(nullptr, frame->main, frame->main);
}
} // namespace

FrameWindow::FrameWindow(const std::string& caption, int menuId)
    : FrameWindow(caption, menuId, std::make_unique<FrameImpl>()) {}

FrameWindow::FrameWindow(const std::string& caption, int menuId, std::unique_ptr<FrameImpl> frame)
    : Window(AdoptTag{}, MakeFrameImpl(frame.get())), frame_(std::move(frame)) {
    // owner is set at once so closeEvent can reach this frame.
    frame_->main->owner = this;
    frame_->main->setWindowTitle(ToQ(caption));
    frame_->menuBar = frame_->main->menuBar();
    if (QMenu* m = BuildMenu(menuId, frame_->main, this)) {
        // Moves the built menu's top-level actions into the menu bar.
        for (QAction* a : m->actions()) frame_->menuBar->addAction(a);
        // The actions now live in the menu bar; the carrier menu itself is never shown.
        m->setParent(frame_->main, Qt::Popup);
        m->hide();
    }
    frame_->keys = new KeyFilter(this, frame_->main);
    // Installed on the whole application so it sees key events before any child widget of the
    // frame. The destructor removes it again.
    qApp->installEventFilter(frame_->keys);
    // Tool bar buttons follow the command states as the old idle-time refresh did.
    frame_->refresh = new QTimer(frame_->main);
    QObject::connect(frame_->refresh, &QTimer::timeout, frame_->main, [this] { RefreshCommands(); });
    // In scripted mode the timer never starts, so StateOf reports only what explicit
    // RefreshCommands calls have stored.
    if (!Host::Get().Scripted()) frame_->refresh->start(250);
}

FrameWindow::~FrameWindow() {
    // Removed before being deleted, so the application never calls a destroyed filter.
    qApp->removeEventFilter(frame_->keys);
    delete frame_->keys;
}

void FrameWindow::SetClient(ClientWindow* client) {
    frame_->client = client;
    // client must not be null. The main window takes the client's widget as its central widget.
    frame_->main->setCentralWidget(client->Impl()->widget);
}

ClientWindow* FrameWindow::Client() const { return frame_->client; }

namespace {
// Checks each menu-bar action itself, skipping separators, then searches its submenu depth-first.
// The first match in menu-bar order wins. Inside submenus separators are not excluded.
QAction* FindAction(QMenuBar* bar, int id) {
    QAction* found = nullptr;
    for (QAction* a : bar->actions()) {
        if (a->data().toInt() == id && !a->isSeparator()) return a;
        if (a->menu())
            ForEachAction(a->menu(), [&](QAction* x) {
                if (!found && x->data().toInt() == id) found = x;
            });
        if (found) return found;
    }
    return nullptr;
}
} // namespace

bool FrameWindow::HasMenuItem(int id) const { return FindAction(frame_->menuBar, id) != nullptr; }

std::string FrameWindow::MenuItemText(int id) const {
    QAction* a = FindAction(frame_->menuBar, id);
    return a ? FromQ(a->text()) : std::string();
}

void FrameWindow::InsertMenuItem(int beforeId, int id, const std::string& text) {
    QAction* before = FindAction(frame_->menuBar, beforeId);
    if (!before) return;
    // The new item goes into the first menu the target action belongs to. Nothing is inserted if
    // the id is unknown or that first owner is not a QMenu.
    QWidget* owner = before->associatedObjects().isEmpty() ? nullptr
                                                            : qobject_cast<QMenu*>(before->associatedObjects().first());
    auto* menu = qobject_cast<QMenu*>(owner);
    if (!menu) return;
    auto* a = new QAction(ToQ(text), menu);
    a->setData(id);
    // An empty text makes a separator that triggers no command.
    if (text.empty()) {
        a->setSeparator(true);
    } else {
        QObject::connect(a, &QAction::triggered, a, [this, id] { OnCommand(id); });
    }
    menu->insertAction(before, a);
}

void FrameWindow::RemoveMenuItem(int id) {
    QAction* a = FindAction(frame_->menuBar, id);
    if (!a) return;
    // Detaches the action from every widget that shows it before deleting it.
    for (QObject* o : a->associatedObjects())
        if (auto* w = qobject_cast<QWidget*>(o)) w->removeAction(a);
    delete a;
}

// popupIndex counts the menu bar's top-level actions. An index out of range, or one naming a plain
// action, gives an empty list. The popup is refreshed first. Example: Open, a separator and Exit
// give {"Open", "-", "Exit"}.
std::vector<std::string> FrameWindow::PopupTexts(int popupIndex) {
    std::vector<std::string> out;
    const auto top = frame_->menuBar->actions();
    if (popupIndex < 0 || popupIndex >= top.size() || !top[popupIndex]->menu()) return out;
    QMenu* menu = top[popupIndex]->menu();
    RefreshMenu(menu, this);
    for (QAction* a : menu->actions()) out.push_back(a->isSeparator() ? "-" : FromQ(a->text()));
    return out;
}

// Menu states come from RefreshMenu and are read back from the actions. Nested popup items are
// read as they were when that popup last opened. Tool bar actions ask OnCommandEnable directly. A
// command on both has the tool bar's state stored last. Entries are only added or overwritten,
// never removed.
void FrameWindow::RefreshCommands() {
    for (QAction* a : frame_->menuBar->actions())
        if (a->menu()) {
            RefreshMenu(a->menu(), this);
            ForEachAction(a->menu(), [this](QAction* x) {
                const int id = x->data().toInt();
                if (id > 0 && !x->isSeparator()) frame_->states[id] = {x->isEnabled(), x->isChecked()};
            });
        }
    for (QToolBar* bar : frame_->toolBars)
        for (QAction* a : bar->actions()) {
            const int id = a->data().toInt();
            if (id <= 0) continue;
            CommandState s;
            OnCommandEnable(id, s);
            a->setEnabled(s.enabled);
            a->setChecked(s.checked);
            frame_->states[id] = s;
        }
}

CommandState FrameWindow::StateOf(int id) const {
    auto it = frame_->states.find(id);
    // An id never refreshed reports disabled and unchecked.
    return it == frame_->states.end() ? CommandState{false, false} : it->second;
}

int FrameWindow::AddToolBar(const std::string& title, bool bottom, bool dockable) {
    auto* bar = new QToolBar(ToQ(title), frame_->main);
    bar->setObjectName(ToQ(title));
    // dockable controls both dragging and floating the bar.
    bar->setMovable(dockable);
    bar->setFloatable(dockable);
    bar->setIconSize(QSize(24, 24));
    frame_->main->addToolBar(bottom ? Qt::BottomToolBarArea : Qt::TopToolBarArea, bar);
    frame_->toolBars.push_back(bar);
    // Returns the new bar's index, e.g. 0 for the first bar added.
    return int(frame_->toolBars.size()) - 1;
}

void FrameWindow::AddToolButton(int bar, int commandId, const Bitmap& glyph, const std::string& tip) {
    // at() throws std::out_of_range for an unknown bar index.
    QToolBar* b = frame_->toolBars.at(std::size_t(bar));
    QAction* a = b->addAction(QIcon(QPixmap::fromImage(glyph.Impl()->image)), ToQ(tip));
    a->setData(commandId);
    a->setCheckable(false);
    QObject::connect(a, &QAction::triggered, a, [this, commandId] { OnCommand(commandId); });
}

std::string FrameWindow::ToolTipOf(int commandId) const {
    for (QToolBar* bar : frame_->toolBars)
        for (QAction* a : bar->actions())
            if (a->data().toInt() == commandId) return FromQ(a->toolTip());
    return {};
}

void FrameWindow::AddToolSeparator(int bar) { frame_->toolBars.at(std::size_t(bar))->addSeparator(); }

void FrameWindow::ShowToolBar(int bar, bool show) {
    // A bar shown again while out of its dock goes back into it.
    if (show && !ToolBarDocked(bar)) {
        DockToolBarAtBottom(bar);
        return;
    }
    frame_->toolBars.at(std::size_t(bar))->setVisible(show);
}

bool FrameWindow::ToolBarVisible(int bar) const {
    // isHidden rather than isVisible, so the answer does not depend on whether the main window is
    // shown yet.
    return !frame_->toolBars.at(std::size_t(bar))->isHidden();
}

void FrameWindow::UndockToolBar(int bar) {
    QToolBar* b = frame_->toolBars.at(std::size_t(bar));
    // A bar that is already floating or removed is left alone.
    if (!ToolBarDocked(bar)) return;
    frame_->main->removeToolBar(b);
    b->hide();
}

void FrameWindow::DockToolBarAtBottom(int bar) {
    QToolBar* b = frame_->toolBars.at(std::size_t(bar));
    // A floating bar is a top-level window, so it is made a plain child again before being docked.
    if (b->isWindow()) b->setParent(frame_->main, Qt::Widget);
    frame_->main->addToolBar(Qt::BottomToolBarArea, b);
    b->show();
}

bool FrameWindow::ToolBarDocked(int bar) const {
    QToolBar* b = frame_->toolBars.at(std::size_t(bar));
    // Docked means not floating and placed in some tool bar area of the main window.
    return !b->isWindow() && frame_->main->toolBarArea(b) != Qt::NoToolBarArea;
}

int FrameWindow::AddStatusPane(int widthChars, const std::string& text, bool fill) {
    auto* label = new QLabel(ToQ(text));
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(14);
    f.setWeight(QFont::Normal);
    label->setFont(f);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const QFontMetrics fm(f);
    // The minimum width is the larger of twice widthChars average character widths and the text
    // width plus 12. Example: 6 px average and widthChars 10 give 120; a 100 px text gives 112;
    // the minimum is 120.
    label->setMinimumWidth(std::max(fm.averageCharWidth() * widthChars * 2,
                                    fm.horizontalAdvance(label->text()) + 12));
    if (fill) {
        // Takes the rest of the bar and never widens the window or squeezes the other panes.
        label->setMinimumWidth(fm.averageCharWidth() * 8);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        frame_->main->statusBar()->addWidget(label, 1);
    } else {
        frame_->main->statusBar()->addWidget(label);
    }
    frame_->panes.push_back(label);
    return int(frame_->panes.size()) - 1;
}

void FrameWindow::SetStatusText(int pane, const std::string& text) {
    // Indexes outside the added panes are ignored.
    if (pane < 0 || pane >= int(frame_->panes.size())) return;
    QLabel* label = frame_->panes[std::size_t(pane)];
    label->setText(ToQ(text));
    // A text cut by the pane's width is read whole from its tooltip.
    if (label->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored) label->setToolTip(ToQ(text));
}

std::string FrameWindow::StatusText(int pane) const {
    if (pane < 0 || pane >= int(frame_->panes.size())) return {};
    return FromQ(frame_->panes[std::size_t(pane)]->text());
}

void FrameWindow::ShowMaximized() {
    // Without a window manager "maximised" means nothing; cover the screen ourselves.
    const ScreenMetrics screen = Screen();
    // The geometry is set first, so the window covers the screen even where showMaximized has no
    // effect.
    frame_->main->setGeometry(0, 0, screen.width, screen.height);
    frame_->main->showMaximized();
}

} // namespace gui
