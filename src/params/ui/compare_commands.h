// The commands of the three comparisons of the File menu.
#pragma once

class MyEditClient;

class CompareCommands {
public:
    explicit CompareCommands(MyEditClient& client) : client_(client) {}
    // A menu or tool-bar command of this group.
    void OnCommand(int id);
    // A notification of family 556 for this group; false when the code is not one of its own.
    bool OnNotification(int code);

private:
    MyEditClient& client_;
};
