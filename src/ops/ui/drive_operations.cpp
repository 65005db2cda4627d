#include "ops/ui/drive_operations.h"

#include "app/my_edit_client.h"

// The windows of this group are being built; until then its commands do nothing.
void DriveOperations::OnCommand(int) { (void)client_; }

bool DriveOperations::OnNotification(int) { return false; }
