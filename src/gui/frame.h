// The main frame: menu bar from a resource menu, tool bars of command buttons, the status bar
// panes, the client area, and the frame-wide keyboard.
#pragma once

#include "gui/keys.h"
#include "gui/window.h"

#include <memory>
#include <string>
#include <vector>

namespace gui {

struct FrameImpl;
class Bitmap;

// One menu of the menu bar (a pop-up), for check marks and items added at run time.
struct MenuPopupRef {
    int index = -1; // position in the menu bar
};

class FrameWindow : public Window {
public:
    FrameWindow(const std::string& caption, int menuId);
    ~FrameWindow() override;

    void SetClient(ClientWindow* client);
    ClientWindow* Client() const;

    // Menu bar.
    bool HasMenuItem(int id) const;
    std::string MenuItemText(int id) const;
    // Inserts an item (or a separator when text is empty) before the item `beforeId`.
    void InsertMenuItem(int beforeId, int id, const std::string& text);
    void RemoveMenuItem(int id);
    // Texts of the items of pop-up `popupIndex` in order ("-" for a separator), as a person sees
    // them after a refresh.
    std::vector<std::string> PopupTexts(int popupIndex);
    // Runs the enable/check refresh of all commands (menus and tool bars).
    void RefreshCommands();
    CommandState StateOf(int id) const; // as last refreshed
    // Runs a command as a click on its menu item or button would, if it is enabled.
    bool Click(int id);

    // Tool bars.
    int AddToolBar(const std::string& title, bool bottom, bool dockable);
    void AddToolButton(int bar, int commandId, const Bitmap& glyph, const std::string& tip);
    void AddToolSeparator(int bar);
    // The tip a tool-bar button shows under the pointer; empty when no button runs the command.
    std::string ToolTipOf(int commandId) const;
    void ShowToolBar(int bar, bool show);
    bool ToolBarVisible(int bar) const;
    // A dockable bar taken out of its dock leaves the frame's room to the windows and is not shown;
    // docking puts it back at the bottom and shows it.
    void UndockToolBar(int bar);
    void DockToolBarAtBottom(int bar);
    bool ToolBarDocked(int bar) const;

    // Status bar: panes in order with their widths in characters.
    // fill: the pane takes what is left of the bar and cuts a longer text.
    int AddStatusPane(int widthChars, const std::string& text, bool fill = false);
    void SetStatusText(int pane, const std::string& text);
    std::string StatusText(int pane) const;

    // The frame covers the screen as a maximised window.
    void ShowMaximized();

    // The whole frame's keys, before any child sees them, with the modifiers held at the event.
    virtual void OnKeyDown(int /*vk*/, KeyModifiers /*held*/) {}
    virtual void OnKeyUp(int /*vk*/, KeyModifiers /*held*/) {}
    // Keys a test presses as if on the keyboard, the modifiers held with them.
    void PressKey(int vk, KeyModifiers held = {});
    void ReleaseKey(int vk, KeyModifiers held = {});

    FrameImpl* Frame() const { return frame_.get(); }

private:
    FrameWindow(const std::string& caption, int menuId, std::unique_ptr<FrameImpl> frame);
    std::unique_ptr<FrameImpl> frame_;
};

} // namespace gui
