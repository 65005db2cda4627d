// The commands of the link to the drives, reading and writing programs and parameters, the drive password.
#pragma once

class MyEditClient;

class DriveOperations {
public:
    explicit DriveOperations(MyEditClient& client) : client_(client) {}
    // A menu or tool-bar command of this group.
    void OnCommand(int id);
    // A notification of family 556 for this group; false when the code is not one of its own.
    bool OnNotification(int code);

private:
    MyEditClient& client_;
};
