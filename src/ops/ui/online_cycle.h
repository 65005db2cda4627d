// The commands of monitor mode, the PC simulation, run, stop, quit and ladder clear.
#pragma once

class MyEditClient;

class OnlineCycle {
public:
    explicit OnlineCycle(MyEditClient& client) : client_(client) {}
    // A menu or tool-bar command of this group.
    void OnCommand(int id);
    // A notification of family 556 for this group; false when the code is not one of its own.
    bool OnNotification(int code);
    // One online cycle of monitor mode, run on the 400 ms tick.
    void RunCycle();

private:
    MyEditClient& client_;
};
