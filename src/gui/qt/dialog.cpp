/*
 * Builds Qt dialogs from resource templates and drives them by control id. The template's font
 * gives dialog units, which turn template coordinates into pixels. Each control entry becomes a
 * child widget, is stored in an id-to-widget map, and is wired so user input reaches the owner's
 * OnChange or OnCommand. The per-control methods look the id up in that map and cast it to the
 * widget type they handle; they do nothing, or return an empty value, when the id or type does not
 * match. Execute runs a modal or scripted session, Create shows a modeless window, and CloseWindow
 * ends either one with a result; Press, Type and ScrollTo imitate user input.
 */
#include "gui/dialog.h"

#include "gui/host.h"
#include "gui/qt/impl.h"
#include "gui/pictures.h"
#include "gui/resource_library.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTimer>
#include <QValidator>

#include <algorithm>

namespace gui {

namespace {

// Adapts a std::function input check to QValidator. The check may rewrite the text in place, and
// the rewritten text then replaces what the user typed.
class CheckValidator : public QValidator {
public:
    CheckValidator(std::function<InputCheck(std::string&)> check, QObject* parent)
        : QValidator(parent), check(std::move(check)) {}
    std::function<InputCheck(std::string&)> check;
    State validate(QString& input, int& pos) const override {
        std::string text = FromQ(input);
        // The text is passed to the check as UTF-8 and converted back afterwards, so the check
        // sees and edits plain std::string.
        const InputCheck r = check(text);
        const QString completed = ToQ(text);
        // The input is replaced only when the check changed it. Moving pos to the end keeps the
        // cursor after added characters: "ab" completed to "abc" leaves pos at 3.
        if (completed != input) {
            input = completed;
            pos = int(input.size());
        }
        switch (r) {
        case InputCheck::Acceptable: return Acceptable;
        case InputCheck::Intermediate: return Intermediate;
        // Any result other than the two named states counts as Invalid, and Qt then refuses the
        // keystroke.
        default: return Invalid;
        }
    }
};

// A blank widget whose drawing is handed to the paint callback. SetCustomPaint fills that
// callback, and until then the area paints nothing.
class CustomArea : public QWidget {
public:
    using QWidget::QWidget;
    std::function<void(Surface&, const Rect&)> paint;

protected:
    void paintEvent(QPaintEvent*) override {
        if (!paint) return;
        QPainter painter(this);
        // Each paint event wraps a fresh QPainter in a Surface that lives only for this call, so
        // the callback must not keep the Surface afterwards.
        SurfaceImpl impl;
        impl.painter = &painter;
        Surface s(&impl);
        // The callback gets the widget's own rectangle with its origin at the top-left corner. For
        // a 120x40 area this is {0, 0, 120, 40}.
        paint(s, Rect{0, 0, width(), height()});
    }
};

// Labels show a single '&' as the mnemonic mark; a label has no mnemonic of its own here.
QString LabelText(const char* text) {
    // The "&&" pairs are parked as \x01 so remove('&') drops only single marks, then come back as
    // one literal ampersand. "Save && &Quit" becomes "Save & Quit".
    QString s = ToQ(text ? text : "");
    s.replace("&&", "\x01");
    s.remove('&');
    s.replace("\x01", "&");
    return s;
}

} // namespace

// A QDialog whose Esc key and close box go to the owner as IdCancel instead of closing it. The
// closing flag is true only while CloseWindow ends the dialog, and then the base behaviour runs.
class DialogWidget : public QDialog {
public:
    Dialog* owner = nullptr;
    bool closing = false;

protected:
    void reject() override {
        // Esc and the close box act as the Cancel button.
        if (closing) {
            QDialog::reject();
            return;
        }
        // The dialog stays open unless the owner's handler answers by calling CloseWindow.
        owner->OnCommand(IdCancel);
    }
    void closeEvent(QCloseEvent* e) override {
        if (closing) {
            QDialog::closeEvent(e);
            return;
        }
        // Ignoring the event keeps the window open until the owner decides.
        e->ignore();
        owner->OnCommand(IdCancel);
    }
    void resizeEvent(QResizeEvent* e) override;
};

// State shared by a Dialog and its widget: the id map, the resize bookkeeping, and the run state
// read by Execute, Create, CloseWindow and IsCreated.
struct DialogImpl {
    int templateId = 0;
    DialogWidget* widget = nullptr;
    // Several template controls may share an id. BuildControlList keeps the last widget for a
    // positive id but the first one for zero or a negative id.
    std::map<int, QWidget*> controls;
    // A resizable dialog: its smallest size and where its following controls stand at that size.
    QSize baseSize;
    struct Placed {
        QWidget* widget;
        QRect base;
        // A bit set of Dialog::kMoveRight, kMoveDown, kGrowWidth and kGrowHeight, applied in
        // resizeEvent.
        unsigned follow;
    };
    std::vector<Placed> followers;
    // Set by Execute or Create and cleared when the run ends; IsCreated needs it set and closed
    // clear.
    bool created = false;
    bool closed = false;
    // Reset to IdCancel by Execute. Only CloseWindow gives it another value.
    int result = IdCancel;
    bool modal = false;
    bool settingUp = false;
};

namespace {
// The dialog is parented to the top-level window of the parent's widget, with the Qt::Dialog flag
// so it remains its own window. With no parent, or a parent without an impl, it has no parent. The
// out-parameter is filled before the WindowImpl is made.
std::unique_ptr<WindowImpl> MakeDialogImpl(Window* parent, DialogWidget*& widget) {
    QWidget* parentWidget = parent && parent->Impl() ? parent->Impl()->widget.data() : nullptr;
    if (parentWidget) parentWidget = parentWidget->window();
    widget = new DialogWidget();
    if (parentWidget) widget->setParent(parentWidget, Qt::Dialog);
    return MakeWindowImpl(nullptr, widget, widget);
}

// Dialog units of a dialog's font: a quarter of the average character width, an eighth of the
// height.
struct DialogUnits {
    double baseX = 0, baseY = 0;
    // Both conversions round to the nearest pixel. With baseX 6.0, X(10) is int(15.0 + 0.5) = 15;
    // with baseY 13, Y(8) is 13.
    int X(int du) const { return int(du * baseX / 4.0 + 0.5); }
    int Y(int du) const { return int(du * baseY / 8.0 + 0.5); }
};

DialogUnits UnitsOf(const QFont& font) {
    QFontMetrics fm(font);
    // The average character width is the advance of the 52 letters divided by 52. A run 312 px
    // wide gives baseX 6.0.
    return {fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52.0,
            double(fm.height())};
}

// Creates widgets in template order as children of the dialog, with units from its current font,
// so later calls through AddControls use the same scale. A new QButtonGroup starts at the first
// radio of a list and at any radio flagged kGroupStart. Radios without that flag join the latest
// group, even when other controls come between them.
void BuildControlList(Dialog* owner, DialogImpl& d, const vdxres::Control* controls, int count) {
    DialogWidget* dlg = d.widget;
    const DialogUnits units = UnitsOf(dlg->font());
    auto X = [&](int du) { return units.X(du); };
    auto Y = [&](int du) { return units.Y(du); };
    QButtonGroup* group = nullptr;
    for (int i = 0; i < count; ++i) {
        const vdxres::Control& c = controls[i];
        QWidget* w = nullptr;
        const int id = c.id;
        switch (c.kind) {
        case vdxres::ControlKind::Static: {
            auto* l = new QLabel(LabelText(c.text), dlg);
            Qt::Alignment a = Qt::AlignVCenter;
            a |= (c.flags & vdxres::kCenter) ? Qt::AlignHCenter
                 : (c.flags & vdxres::kRight) ? Qt::AlignRight
                                              : Qt::AlignLeft;
            if (c.flags & vdxres::kMultiline) {
                l->setWordWrap(true);
                // Wrapped text starts at the top of the box instead of being centred as a block.
                a = (a & ~Qt::AlignVCenter) | Qt::AlignTop;
            }
            l->setAlignment(a);
            // A border flag and a sunken flag both give the same sunken panel.
            if (c.flags & (vdxres::kBorder | vdxres::kSunken)) l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            w = l;
            break;
        }
        case vdxres::ControlKind::Edit: {
            if (c.flags & vdxres::kMultiline) {
                auto* e = new QPlainTextEdit(ToQ(c.text ? c.text : ""), dlg);
                e->setReadOnly(c.flags & vdxres::kReadOnly);
                // textChanged fires for programmatic changes as well, which is why SetText blocks
                // signals on this widget.
                QObject::connect(e, &QPlainTextEdit::textChanged, e, [owner, id] { owner->OnChange(id); });
                w = e;
            } else {
                auto* e = new QLineEdit(ToQ(c.text ? c.text : ""), dlg);
                e->setReadOnly(c.flags & vdxres::kReadOnly);
                if (c.flags & vdxres::kPassword) e->setEchoMode(QLineEdit::Password);
                if (c.flags & vdxres::kRight) e->setAlignment(Qt::AlignRight);
                // When both kRight and kCenter are set, centring wins because it is applied last.
                if (c.flags & vdxres::kCenter) e->setAlignment(Qt::AlignHCenter);
                QObject::connect(e, &QLineEdit::textEdited, e, [owner, id] { owner->OnChange(id); });
                w = e;
            }
            break;
        }
        case vdxres::ControlKind::Button:
        case vdxres::ControlKind::DefButton: {
            auto* b = new QPushButton(ToQ(c.text ? c.text : ""), dlg);
            // With auto-default off, a focused button does not take Enter; only a DefButton
            // answers it.
            b->setAutoDefault(false);
            b->setDefault(c.kind == vdxres::ControlKind::DefButton);
            QObject::connect(b, &QPushButton::clicked, b, [owner, id] { owner->OnCommand(id); });
            w = b;
            break;
        }
        case vdxres::ControlKind::Check: {
            QAbstractButton* b = nullptr;
            if (c.flags & vdxres::kPushLike) {
                // A check box drawn as a button that stays down while checked.
                auto* p = new QPushButton(ToQ(c.text ? c.text : ""), dlg);
                p->setCheckable(true);
                p->setAutoDefault(false);
                b = p;
            } else {
                b = new QCheckBox(ToQ(c.text ? c.text : ""), dlg);
            }
            // clicked comes from the user or a click() call, not from setChecked, so SetCheck does
            // not notify the owner.
            QObject::connect(b, &QAbstractButton::clicked, b, [owner, id] { owner->OnChange(id); });
            w = b;
            break;
        }
        case vdxres::ControlKind::Radio: {
            auto* b = new QRadioButton(ToQ(c.text ? c.text : ""), dlg);
            // A radio with kGroupStart, or the first radio of the list, opens a new exclusive
            // group.
            if (!group || (c.flags & vdxres::kGroupStart)) group = new QButtonGroup(dlg);
            group->addButton(b);
            QObject::connect(b, &QRadioButton::clicked, b, [owner, id] { owner->OnChange(id); });
            w = b;
            break;
        }
        case vdxres::ControlKind::Group: {
            auto* g = new QGroupBox(LabelText(c.text), dlg);
            // Templates place their controls for a frame whose line runs through the caption.
            g->setStyleSheet(QStringLiteral(
                "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 0.5em; }"
                "QGroupBox::title { subcontrol-origin: margin; left: 6px; padding: 0 2px; }"));
            // The frame is lowered beneath the controls it surrounds so they stay visible and
            // clickable.
            g->lower();
            w = g;
            break;
        }
        case vdxres::ControlKind::ComboList:
        case vdxres::ControlKind::ComboEdit: {
            auto* cb = new QComboBox(dlg);
            cb->setEditable(c.kind == vdxres::ControlKind::ComboEdit);
            if (cb->isEditable()) {
                // As the old combo boxes: typed text is neither completed nor added to the list,
                // and Enter goes to the dialog's default button.
                cb->setCompleter(nullptr);
                cb->setInsertPolicy(QComboBox::NoInsert);
            }
            // activated fires only when the user chooses an item, not on setCurrentIndex.
            QObject::connect(cb, &QComboBox::activated, cb, [owner, id](int) { owner->OnChange(id); });
            if (cb->isEditable())
                QObject::connect(cb, &QComboBox::editTextChanged, cb, [owner, id](const QString&) { owner->OnChange(id); });
            w = cb;
            break;
        }
        case vdxres::ControlKind::ListBox: {
            auto* lb = new QListWidget(dlg);
            // currentRowChanged also fires for programmatic changes, so ComboClear, ComboAdd and
            // ComboSelect block signals.
            QObject::connect(lb, &QListWidget::currentRowChanged, lb, [owner, id](int) { owner->OnChange(id); });
            w = lb;
            break;
        }
        case vdxres::ControlKind::ScrollBar: {
            auto* sb = new QScrollBar((c.flags & vdxres::kVertical) ? Qt::Vertical : Qt::Horizontal, dlg);
            // The owner hears of the thumb when it is let go, not on every step of a drag.
            sb->setTracking(false);
            QObject::connect(sb, &QScrollBar::valueChanged, sb, [owner, id](int) { owner->OnChange(id); });
            w = sb;
            break;
        }
        case vdxres::ControlKind::Tab: {
            auto* tb = new QTabBar(dlg);
            // Old tab strips fit many one-letter tabs in a narrow dialog; keep the tabs tight.
            tb->setUsesScrollButtons(false);
            tb->setStyleSheet(QStringLiteral(
                "QTabBar::tab { padding: 2px 6px; min-width: 8px; border: 1px solid palette(mid);"
                " border-bottom: none; background: palette(button); }"
                "QTabBar::tab:selected { background: palette(base); font-weight: bold; }"));
            // Tab captions come from the text split at '|', and empty pieces are skipped. "A||B"
            // gives two tabs.
            for (const QString& s : ToQ(c.text ? c.text : "").split('|', Qt::SkipEmptyParts)) tb->addTab(s);
            QObject::connect(tb, &QTabBar::currentChanged, tb, [owner, id](int) { owner->OnChange(id); });
            w = tb;
            break;
        }
        case vdxres::ControlKind::Progress: {
            auto* p = new QProgressBar(dlg);
            p->setTextVisible(false);
            w = p;
            break;
        }
        case vdxres::ControlKind::Picture: {
            auto* l = new QLabel(dlg);
            Bitmap b = Picture(c.text ? c.text : "");
            // A picture that cannot be found leaves the label empty, and its geometry is still set
            // below.
            if (!b.IsNull()) l->setPixmap(QPixmap::fromImage(b.Impl()->image));
            // From the control's corner, as picture controls draw, not centred in a larger box.
            l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            w = l;
            break;
        }
        case vdxres::ControlKind::Custom: w = new CustomArea(dlg); break;
        }
        // A kind with no case creates nothing and gets no map entry.
        if (!w) continue;
        int h = Y(c.h);
        if (c.kind == vdxres::ControlKind::ComboList || c.kind == vdxres::ControlKind::ComboEdit)
            h = std::min(h, Y(14)); // the old template height included the drop-down list
        w->setGeometry(X(c.x), Y(c.y), X(c.w), h);
        if (c.flags & vdxres::kDisabled) w->setEnabled(false);
        if (c.flags & vdxres::kHidden) w->setVisible(false);
        // A control without a tab stop can still take focus by a click.
        if (c.flags & vdxres::kNoTabStop) w->setFocusPolicy(Qt::ClickFocus);
        // A positive id always takes the newest widget. Zero or a negative id keeps the first
        // widget, so for example only the first unnamed static label answers to its id.
        if (id > 0 || !d.controls.count(id)) d.controls[id] = w;
    }
}

// The font is set before anything is measured, because the dialog units come from it. The
// template's size becomes a fixed size, so the dialog cannot be resized until MakeResizable lifts
// it.
void BuildControls(Dialog* owner, DialogImpl& d, const vdxres::Dialog& t) {
    DialogWidget* dlg = d.widget;
    QFont font(ToQ(t.font ? t.font : "MS Sans Serif"));
    // A missing or non-positive point size falls back to 8 points.
    font.setPointSize(t.fontSize > 0 ? t.fontSize : 8);
    dlg->setFont(font);
    const DialogUnits units = UnitsOf(font);
    dlg->setWindowTitle(ToQ(t.caption ? t.caption : ""));
    // setWindowFlags replaces every flag, leaving a frameless dialog window with no caption bar.
    if (t.flags & vdxres::kNoCaption) dlg->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    dlg->setFixedSize(units.X(t.w), units.Y(t.h));
    BuildControlList(owner, d, t.controls, t.count);
}
} // namespace

namespace {
// The window becomes the active one, as the desktop makes it: the toolkit hears of it through the
// platform's queue, so let that queue run until it has.
void MakeActive(QWidget* window) {
    window->activateWindow();
    // Tries at most 50 rounds of up to 10 ms each, about half a second, and stops as soon as the
    // window is active.
    for (int i = 0; i < 50 && QApplication::activeWindow() != window; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}
} // namespace

// Fills d->widget while the Window base class is being built, before the dialog_ member exists, so
// it is given the raw DialogImpl pointer.
static std::unique_ptr<WindowImpl> NewDialogImpl(Window* parent, DialogImpl* d) {
    return MakeDialogImpl(parent, d->widget);
}

Dialog::Dialog(Window* parent, std::unique_ptr<DialogImpl> impl)
    : Window(AdoptTag{}, NewDialogImpl(parent, impl.get())), dialog_(std::move(impl)) {
    // The back-pointer is set only once the whole Dialog exists. Until then the widget's handlers
    // have no owner to call.
    dialog_->widget->owner = this;
}

// If the template id is not found, the dialog keeps the id but has no controls and Qt's default
// size.
Dialog::Dialog(Window* parent, int templateId) : Dialog(parent, std::make_unique<DialogImpl>()) {
    dialog_->templateId = templateId;
    if (const vdxres::Dialog* t = vdxres::FindDialog(Resources(), templateId))
        BuildControls(this, *dialog_, *t);
}

Dialog::Dialog(Window* parent, const vdxres::Dialog& ownTemplate)
    : Dialog(parent, std::make_unique<DialogImpl>()) {
    dialog_->templateId = ownTemplate.id;
    BuildControls(this, *dialog_, ownTemplate);
}

Dialog::~Dialog() = default;

int Dialog::TemplateId() const { return dialog_->templateId; }

// Resets the run state on every call, so the same Dialog can be run more than once. In normal use
// it blocks in exec until CloseWindow calls done. Under a scripted host, the host's script drives
// the dialog instead, and a script that returns true without closing it is reported.
int Dialog::Execute() {
    dialog_->modal = true;
    dialog_->created = true;
    dialog_->closed = false;
    dialog_->result = IdCancel;
    SetupWindow();
    Host& host = Host::Get();
    if (host.Scripted()) {
        // A QPointer becomes null if the window that was active is destroyed during the script, so
        // it is only re-activated while it still exists.
        QPointer<QWidget> before;
        if (host.dialogsTakeKeyboard) {
            before = QApplication::activeWindow();
            dialog_->widget->setWindowModality(Qt::ApplicationModal);
            dialog_->widget->show();
            MakeActive(dialog_->widget);
        }
        if (host.RunScriptedDialog(*this, dialog_->templateId) && !dialog_->closed)
            host.Unscripted("dialog " + std::to_string(dialog_->templateId) + " left open by the script");
        dialog_->created = false;
        if (host.dialogsTakeKeyboard) {
            dialog_->widget->hide();
            if (before) MakeActive(before);
        }
        // A scripted dialog left open returns IdCancel whatever result holds.
        return dialog_->closed ? dialog_->result : IdCancel;
    }
    // Without a window manager nothing hands a new window the keyboard; the dialog takes it as
    // soon as it is up.
    QTimer::singleShot(0, dialog_->widget, [w = dialog_->widget] { w->activateWindow(); });
    dialog_->widget->exec();
    dialog_->created = false;
    // If exec ends without CloseWindow, the result is still the IdCancel set above.
    return dialog_->result;
}

// Shows a modeless dialog and returns at once. Under a scripted host its hook gets the dialog
// after it is on screen.
void Dialog::Create() {
    dialog_->modal = false;
    dialog_->created = true;
    dialog_->closed = false;
    SetupWindow();
    dialog_->widget->show();
    Host& host = Host::Get();
    if (host.Scripted() && host.onDialogRun) host.onDialogRun(*this);
}

bool Dialog::IsCreated() const { return dialog_->created && !dialog_->closed; }

void Dialog::TakeKeyboard() {
    if (!IsCreated()) return;
    dialog_->widget->raise();
    dialog_->widget->activateWindow();
}

// The closing flag is held around done and hide, so the overridden reject and closeEvent let Qt's
// own closing through instead of sending IdCancel again. A modal dialog leaves its exec loop and
// Execute clears created. A modeless one is only hidden, then marked not created, and OnDestroyed
// is called.
void Dialog::CloseWindow(int result) {
    dialog_->result = result;
    dialog_->closed = true;
    dialog_->widget->closing = true;
    if (dialog_->modal)
        dialog_->widget->done(result);
    else
        dialog_->widget->hide();
    dialog_->widget->closing = false;
    if (!dialog_->modal) {
        dialog_->created = false;
        OnDestroyed();
    }
}

namespace {
// Returns null when the id is missing or its widget is not a T. qobject_cast accepts subclasses,
// so As<QAbstractButton> matches push, check and radio buttons, and As<QLabel> also matches
// picture labels.
template <class T> T* As(const DialogImpl& d, int id) {
    auto it = d.controls.find(id);
    return it == d.controls.end() ? nullptr : qobject_cast<T*>(it->second);
}
} // namespace

bool Dialog::HasControl(int id) const { return dialog_->controls.count(id) != 0; }

// The text comes from whichever widget type the id maps to. A non-editable combo with no current
// item gives an empty string.
std::string Dialog::GetText(int id) const {
    auto it = dialog_->controls.find(id);
    if (it == dialog_->controls.end()) return {};
    QWidget* w = it->second;
    if (auto* e = qobject_cast<QLineEdit*>(w)) return FromQ(e->text());
    if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return FromQ(e->toPlainText());
    if (auto* c = qobject_cast<QComboBox*>(w)) return FromQ(c->currentText());
    if (auto* l = qobject_cast<QLabel*>(w)) return FromQ(l->text());
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return FromQ(b->text());
    if (auto* g = qobject_cast<QGroupBox*>(w)) return FromQ(g->title());
    return {};
}

void Dialog::SetText(int id, const std::string& text) {
    auto it = dialog_->controls.find(id);
    if (it == dialog_->controls.end()) return;
    QWidget* w = it->second;
    const QString s = ToQ(text);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        const QSignalBlocker block(e);
        e->setText(s);
    } else if (auto* e2 = qobject_cast<QPlainTextEdit*>(w)) {
        const QSignalBlocker block(e2);
        e2->setPlainText(s);
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        const QSignalBlocker block(c);
        if (c->isEditable())
            c->setEditText(s);
        else
            c->setCurrentIndex(c->findText(s));
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        l->setText(s);
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        b->setText(s);
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
        g->setTitle(s);
    }
}

bool Dialog::IsChecked(int id) const {
    auto* b = As<QAbstractButton>(*dialog_, id);
    return b && b->isChecked();
}

void Dialog::SetCheck(int id, bool checked) {
    if (auto* b = As<QAbstractButton>(*dialog_, id)) {
        const QSignalBlocker block(b);
        // An exclusive group refuses to uncheck its checked button. Dropping exclusivity for that
        // one change lets the group end with nothing checked.
        if (auto* g = b->group(); g && !checked && b->isChecked()) {
            g->setExclusive(false);
            b->setChecked(false);
            g->setExclusive(true);
        } else {
            b->setChecked(checked);
        }
    }
}

void Dialog::Enable(int id, bool enabled) {
    auto it = dialog_->controls.find(id);
    if (it != dialog_->controls.end()) it->second->setEnabled(enabled);
}

bool Dialog::IsEnabled(int id) const {
    auto it = dialog_->controls.find(id);
    return it != dialog_->controls.end() && it->second->isEnabled();
}

void Dialog::ShowControl(int id, bool shown) {
    auto it = dialog_->controls.find(id);
    if (it != dialog_->controls.end()) it->second->setVisible(shown);
}

void Dialog::SetToolTip(int id, const std::string& tip) {
    auto it = dialog_->controls.find(id);
    if (it != dialog_->controls.end()) it->second->setToolTip(ToQ(tip));
}

std::string Dialog::ToolTip(int id) const {
    auto it = dialog_->controls.find(id);
    return it == dialog_->controls.end() ? std::string() : FromQ(it->second->toolTip());
}

bool Dialog::IsShown(int id) const {
    auto it = dialog_->controls.find(id);
    return it != dialog_->controls.end() && !it->second->isHidden();
}

void Dialog::ComboClear(int id) {
    if (auto* c = As<QComboBox>(*dialog_, id)) {
        const QSignalBlocker block(c);
        c->clear();
    } else if (auto* l = As<QListWidget>(*dialog_, id)) {
        const QSignalBlocker block(l);
        l->clear();
    }
}

void Dialog::ComboAdd(int id, const std::string& text) {
    if (auto* c = As<QComboBox>(*dialog_, id)) {
        const QSignalBlocker block(c);
        c->addItem(ToQ(text));
        // A non-editable combo selects its first item by itself. Setting the index back to -1
        // keeps it empty until one is chosen.
        if (!c->isEditable() && c->count() == 1) c->setCurrentIndex(-1);
    } else if (auto* l = As<QListWidget>(*dialog_, id)) {
        const QSignalBlocker block(l);
        l->addItem(ToQ(text));
    }
}

int Dialog::ComboCount(int id) const {
    if (auto* c = As<QComboBox>(*dialog_, id)) return c->count();
    if (auto* l = As<QListWidget>(*dialog_, id)) return l->count();
    return 0;
}

std::string Dialog::ComboItem(int id, int index) const {
    if (auto* c = As<QComboBox>(*dialog_, id)) return FromQ(c->itemText(index));
    if (auto* l = As<QListWidget>(*dialog_, id))
        return l->item(index) ? FromQ(l->item(index)->text()) : std::string();
    return {};
}

int Dialog::ComboSelection(int id) const {
    if (auto* c = As<QComboBox>(*dialog_, id)) return c->currentIndex();
    // Both widgets report -1 when nothing is selected.
    if (auto* l = As<QListWidget>(*dialog_, id)) return l->currentRow();
    return -1;
}

void Dialog::ComboSelect(int id, int index) {
    if (auto* c = As<QComboBox>(*dialog_, id)) {
        const QSignalBlocker block(c);
        c->setCurrentIndex(index);
    } else if (auto* l = As<QListWidget>(*dialog_, id)) {
        const QSignalBlocker block(l);
        l->setCurrentRow(index);
    }
}

void Dialog::SetTextLimit(int id, int characters) {
    if (auto* e = As<QLineEdit>(*dialog_, id)) e->setMaxLength(characters);
    // For an editable combo, the limit goes on its inner line edit.
    if (auto* c = As<QComboBox>(*dialog_, id); c && c->lineEdit()) c->lineEdit()->setMaxLength(characters);
}

void Dialog::SetInputCheck(int id, std::function<InputCheck(std::string&)> check) {
    // Only plain line edits take a check. The validator is parented to the edit, so it lives as
    // long as the edit does.
    if (auto* e = As<QLineEdit>(*dialog_, id)) e->setValidator(new CheckValidator(std::move(check), e));
}

void Dialog::SetFocus(int id) {
    auto it = dialog_->controls.find(id);
    if (it != dialog_->controls.end()) it->second->setFocus();
}

// Returns 0 when focus lies outside the mapped controls or nowhere in the dialog.
int Dialog::FocusedControl() const {
    QWidget* f = dialog_->widget->focusWidget();
    for (auto& [id, w] : dialog_->controls)
        if (w == f) return id;
    return 0;
}

void Dialog::SelectAll(int id) {
    if (auto* e = As<QLineEdit>(*dialog_, id)) e->selectAll();
}

void Dialog::SelectText(int id, int start, int count) {
    if (auto* e = As<QLineEdit>(*dialog_, id)) e->setSelection(start, count);
}

std::string Dialog::SelectedText(int id) const {
    auto* e = As<QLineEdit>(*dialog_, id);
    return e ? FromQ(e->selectedText()) : std::string();
}

int Dialog::TabSelection(int id) const {
    auto* t = As<QTabBar>(*dialog_, id);
    return t ? t->currentIndex() : -1;
}

void Dialog::TabSelect(int id, int index) {
    if (auto* t = As<QTabBar>(*dialog_, id)) {
        const QSignalBlocker block(t);
        t->setCurrentIndex(index);
    }
}

void Dialog::ProgressSetRange(int id, int maximum) {
    if (auto* p = As<QProgressBar>(*dialog_, id)) {
        p->setRange(0, maximum);
        // A new range starts again from zero.
        p->setValue(0);
    }
}

void Dialog::ProgressStep(int id) {
    // Steps stop at the maximum: with range 10, a bar at 10 stays at 10.
    if (auto* p = As<QProgressBar>(*dialog_, id)) p->setValue(std::min(p->maximum(), p->value() + 1));
}

int Dialog::ProgressValue(int id) const {
    auto* p = As<QProgressBar>(*dialog_, id);
    return p ? p->value() : 0;
}

void Dialog::ScrollSetRange(int id, int minimum, int maximum) {
    if (auto* sb = As<QScrollBar>(*dialog_, id)) {
        const QSignalBlocker block(sb);
        sb->setRange(minimum, maximum);
        // A page step of 1 makes a click on the trough move by one, like an arrow step.
        sb->setPageStep(1);
    }
}

int Dialog::ScrollPosition(int id) const {
    auto* sb = As<QScrollBar>(*dialog_, id);
    return sb ? sb->value() : 0;
}

void Dialog::ScrollSetPosition(int id, int position) {
    if (auto* sb = As<QScrollBar>(*dialog_, id)) {
        const QSignalBlocker block(sb);
        sb->setValue(position);
    }
}

void Dialog::SetPicture(int id, const Bitmap& picture) {
    if (auto* l = As<QLabel>(*dialog_, id)) l->setPixmap(QPixmap::fromImage(picture.Impl()->image));
}

void Dialog::SetCaptionText(const std::string& caption) { dialog_->widget->setWindowTitle(ToQ(caption)); }

std::string Dialog::CaptionText() const { return FromQ(dialog_->widget->windowTitle()); }

void Dialog::MoveTo(int x, int y) { dialog_->widget->move(x, y); }

Point Dialog::Position() const { return {dialog_->widget->x(), dialog_->widget->y()}; }

void Dialog::SetCustomPaint(int id, std::function<void(Surface&, const Rect&)> paint) {
    auto it = dialog_->controls.find(id);
    if (it == dialog_->controls.end()) return;
    if (auto* c = dynamic_cast<CustomArea*>(it->second)) c->paint = std::move(paint);
}

void Dialog::InvalidateControl(int id) {
    auto it = dialog_->controls.find(id);
    if (it != dialog_->controls.end()) it->second->update();
}

Rect Dialog::ControlRect(int id) const {
    auto it = dialog_->controls.find(id);
    if (it == dialog_->controls.end()) return {};
    const QRect r = it->second->geometry();
    // Right and bottom are exclusive: a geometry at (10, 20) of 30x40 gives {10, 20, 40, 60}.
    return Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// For each direct child showing text, reports its id, text, rectangle and the size that text
// needs, so a caller can find text that does not fit. Widgets of other types, empty texts and
// editable combos are skipped. The id is 0 when the widget is not mapped or its id is not
// positive.
std::vector<Dialog::TextRoom> Dialog::TextRooms() const {
    std::vector<TextRoom> rooms;
    const DialogWidget* dlg = dialog_->widget;
    const auto idOf = [&](const QWidget* w) {
        for (const auto& [id, c] : dialog_->controls)
            if (c == w && id > 0) return id;
        return 0;
    };
    for (QWidget* w : dlg->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        QString text;
        QSize needed;
        bool lines = false;
        if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->text().isEmpty()) continue;
            text = l->text();
            // A wrapped label keeps its width and needs the height of its lines.
            needed = l->wordWrap() ? QSize(l->width(), l->heightForWidth(l->width())) : l->sizeHint();
            lines = l->wordWrap() || text.contains('\n');
        } else if (auto* b = qobject_cast<QCheckBox*>(w)) {
            text = b->text();
            needed = b->sizeHint(); // the mark, the gap and the text, with no least width
        } else if (auto* r = qobject_cast<QRadioButton*>(w)) {
            text = r->text();
            needed = r->sizeHint();
        } else if (auto* p = qobject_cast<QPushButton*>(w)) {
            if (p->text().isEmpty()) continue;
            text = p->text();
            // The face's text is laid out in the button's contents, inside its bevel and margins.
            QStyleOptionButton opt;
            opt.initFrom(p);
            opt.rect = p->rect();
            opt.text = p->text();
            opt.features = p->isDefault() ? QStyleOptionButton::DefaultButton : QStyleOptionButton::None;
            const QRect inner = p->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, p);
            const QSize face = p->fontMetrics().size(Qt::TextShowMnemonic, p->text());
            // The text's size is added to the button's frame and margins, which are the outer size
            // minus the contents rect. A 75x23 button with 65x15 contents and 50x13 of text needs
            // 60x21.
            needed = QSize(face.width() + p->width() - inner.width(), face.height() + p->height() - inner.height());
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            if (g->title().isEmpty()) continue;
            text = g->title();
            // The caption sits 6 px in with 2 px of padding each side (the style sheet above), and
            // a little of its frame line shows on the right of it.
            needed = QSize(g->fontMetrics().horizontalAdvance(g->title()) + 6 + 4 + 4, g->fontMetrics().height());
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            // A list to choose from shows the chosen item in its box: each item must fit there.
            if (c->isEditable()) continue;
            QStyleOptionComboBox opt;
            opt.initFrom(c);
            opt.editable = false;
            const QFontMetrics fm = c->fontMetrics();
            // The widest item sets the room needed, and for equal widths the earlier item is kept.
            for (int i = 0; i < c->count(); ++i) {
                const QString item = c->itemText(i);
                const QSize room = c->style()->sizeFromContents(
                    QStyle::CT_ComboBox, &opt, QSize(fm.horizontalAdvance(item), fm.height()), c);
                if (room.width() > needed.width()) {
                    needed = room;
                    text = item;
                }
            }
            if (text.isEmpty()) continue;
        } else if (auto* t = qobject_cast<QTabBar*>(w)) {
            // Tab captions are joined with '|', the same form the template uses.
            for (int i = 0; i < t->count(); ++i) text += (i ? "|" : "") + t->tabText(i);
            if (text.isEmpty()) continue;
            needed = t->sizeHint();
        } else {
            continue;
        }
        const QRect r = w->geometry();
        rooms.push_back({idOf(w), FromQ(text), Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()},
                         Size{needed.width(), needed.height()}, lines});
    }
    return rooms;
}

// Acts as a user press. A disabled control is ignored. A check box toggles and a radio is only
// set, and either then reports OnChange once, since setChecked emits no clicked. Any other id,
// including one with no control, goes to OnCommand.
void Dialog::Press(int id) {
    auto it = dialog_->controls.find(id);
    if (it != dialog_->controls.end() && !it->second->isEnabled()) return;
    if (auto* b = As<QAbstractButton>(*dialog_, id); b && (b->isCheckable())) {
        if (qobject_cast<QRadioButton*>(b))
            b->setChecked(true);
        else
            b->setChecked(!b->isChecked());
        OnChange(id);
        return;
    }
    OnCommand(id);
}

void Dialog::Type(int id, const std::string& text) {
    auto it = dialog_->controls.find(id);
    if (it == dialog_->controls.end()) return;
    if (auto* e = qobject_cast<QLineEdit*>(it->second)) {
        // As typed: the limit and the input check apply.
        e->clear();
        // Clearing and inserting goes through the line edit's own editing, so its length limit and
        // validator shape the result as for real typing.
        e->insert(ToQ(text));
    } else if (auto* c = qobject_cast<QComboBox*>(it->second)) {
        if (c->isEditable()) {
            // The combo's signals are blocked and the owner is told once by the OnChange below.
            const QSignalBlocker block(c);
            c->setEditText(ToQ(text));
        } else {
            const QSignalBlocker block(c);
            c->setCurrentIndex(c->findText(ToQ(text)));
        }
    } else {
        SetText(id, text);
    }
    // Every path ends with one OnChange for the id, even when the id had no matching text.
    OnChange(id);
}

void Dialog::ScrollTo(int id, int position) {
    auto* sb = As<QScrollBar>(*dialog_, id);
    // A missing or disabled scroll bar is left alone. An out-of-range position is clamped by
    // QScrollBar to its range.
    if (!sb || !sb->isEnabled()) return;
    ScrollSetPosition(id, position);
    OnChange(id);
}

void DialogWidget::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    DialogImpl* d = owner ? owner->DialogImplPtr() : nullptr;
    if (!d || d->followers.empty()) return;
    // Only growth past the base size counts; a smaller size gives 0.
    const int dx = std::max(0, width() - d->baseSize.width());
    const int dy = std::max(0, height() - d->baseSize.height());
    for (const DialogImpl::Placed& p : d->followers) {
        QRect r = p.base;
        if (p.follow & Dialog::kMoveRight) r.translate(dx, 0);
        if (p.follow & Dialog::kMoveDown) r.translate(0, dy);
        if (p.follow & Dialog::kGrowWidth) r.setWidth(r.width() + dx);
        if (p.follow & Dialog::kGrowHeight) r.setHeight(r.height() + dy);
        // With base 300x200 resized to 360x230, dx is 60 and dy is 30. A control at (10, 10) of
        // 80x20 that moves right and grows in height ends at (70, 10) of 80x50.
        p.widget->setGeometry(r);
    }
    // The owner hears of the new size only after all followers are placed.
    owner->OnSize();
}

// Each follower's current geometry is taken as its place at the base size, so this must run while
// the controls still stand where the template put them. Ids with no control are skipped.
void Dialog::MakeResizable(const std::vector<Follower>& followers) {
    DialogWidget* dlg = dialog_->widget;
    // Set up again (a window opened anew): the sizes of the first time stay the base.
    if (!dialog_->baseSize.isValid()) dialog_->baseSize = dlg->size();
    dlg->setMinimumSize(dialog_->baseSize);
    // Lifts the fixed size that BuildControls and AddControls set, keeping the base size as the
    // minimum.
    dlg->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    dlg->setSizeGripEnabled(true);
    dialog_->followers.clear();
    for (const Follower& f : followers) {
        auto it = dialog_->controls.find(f.id);
        if (it != dialog_->controls.end()) dialog_->followers.push_back({it->second, it->second->geometry(), f.follow});
    }
    if (dlg->size() != dialog_->baseSize) {
        // Placed for the base size just now: lay them out for the size the dialog has.
        for (DialogImpl::Placed& p : dialog_->followers) p.widget->setGeometry(p.base);
        QResizeEvent e(dlg->size(), dlg->size());
        // A synthetic resize event runs the same follower layout as a user resize.
        QCoreApplication::sendEvent(dlg, &e);
    }
}

void Dialog::Resize(int width, int height) { dialog_->widget->resize(width, height); }

void Dialog::SetFixedSize(int width, int height) { dialog_->widget->setFixedSize(width, height); }

Size Dialog::DialogSize() const { return Size{dialog_->widget->width(), dialog_->widget->height()}; }

void Dialog::AddControls(const vdxres::Control* controls, int count, int extraHeight) {
    DialogWidget* dlg = dialog_->widget;
    // The fixed height grows by extraHeight dialog units in the dialog's font. The new controls'
    // positions are in dialog units from the dialog's top-left corner, and their radio grouping
    // starts afresh.
    dlg->setFixedSize(dlg->width(), dlg->height() + UnitsOf(dlg->font()).Y(extraHeight));
    BuildControlList(this, *dialog_, controls, count);
}

void Dialog::SetControlFont(int id, int points, bool bold) {
    auto it = dialog_->controls.find(id);
    if (it == dialog_->controls.end()) return;
    QFont f = it->second->font();
    f.setPointSize(points);
    f.setBold(bold);
    it->second->setFont(f);
}

void Dialog::SetAlert(int id, bool alert) {
    auto it = dialog_->controls.find(id);
    if (it == dialog_->controls.end() || IsAlert(id) == alert) return;
    QWidget* w = it->second;
    // The property is the record IsAlert reads. The early return above keeps the style sheet from
    // being applied again when nothing changes.
    w->setProperty("kelmoraAlert", alert);
    w->setAutoFillBackground(alert);
    w->setStyleSheet(alert ? QStringLiteral("background-color: #c00000; color: white; font-weight: bold;") : QString());
}

bool Dialog::IsAlert(int id) const {
    auto it = dialog_->controls.find(id);
    return it != dialog_->controls.end() && it->second->property("kelmoraAlert").toBool();
}

// Gives callers the raw widget for an id, or null when the id has none.
QWidget* ControlWidget(const Dialog& dialog, int id) {
    auto it = dialog.DialogImplPtr()->controls.find(id);
    return it == dialog.DialogImplPtr()->controls.end() ? nullptr : it->second;
}

} // namespace gui
