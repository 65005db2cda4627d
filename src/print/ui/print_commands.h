// The commands of the print title, print settings, printouts and preview.
#pragma once

class MyEditClient;

class PrintCommands {
public:
    explicit PrintCommands(MyEditClient& client) : client_(client) {}
    // A menu or tool-bar command of this group.
    void OnCommand(int id);
    // A notification of family 556 for this group; false when the code is not one of its own.
    bool OnNotification(int code);

private:
    MyEditClient& client_;
};
