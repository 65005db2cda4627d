// The main window: menu 1000, the main tool bar, the dockable "Ladder Tools" bar, the six status
// panes, and the client.
#pragma once

#include "gui/frame.h"
#include "shell/status_panes.h"

#include <memory>

class MyEditClient;
class BusTrafficWindow;

class MyFrame : public gui::FrameWindow {
public:
    MyFrame();
    ~MyFrame() override;

    MyEditClient& Client() { return *client_; }
    // The Bus Traffic window once View > Bus Traffic has opened it.
    BusTrafficWindow* BusTraffic() const { return traffic_.get(); }
    int LadderBar() const { return ladderBar_; }
    void ShowLadderTools(bool show);

    void OnCommand(int id) override;
    void OnCommandEnable(int id, gui::CommandState& state) override;
    void OnKeyDown(int vk, gui::KeyModifiers held) override;
    void OnKeyUp(int vk, gui::KeyModifiers held) override;
    bool CanClose() override;

private:
    void BuildToolBars();
    void BuildStatusBar();
    std::unique_ptr<MyEditClient> client_;
    // After the client: it goes first and lets go of the client's line.
    std::unique_ptr<BusTrafficWindow> traffic_;
    int mainBar_ = -1;
    int ladderBar_ = -1;
};
