#include "ops/ui/drive_operations.h"

#include "app/my_edit_client.h"

void DriveOperations::OnCommand(int) { (void)client_; }

bool DriveOperations::OnNotification(int) { return false; }

void DriveOperations::SetCurrentStation(int station) { currentStation_ = station; }

bool DriveOperations::Linked() const { return client_.State().linked; }

void DriveOperations::Unlink() {}
void DriveOperations::CmLink() {}
void DriveOperations::CmRead(bool) {}
void DriveOperations::CmWrite() {}
void DriveOperations::CmPasswordSet() {}
void DriveOperations::CmPasswordClear() {}
void DriveOperations::CmStationTitle() {}
