#include "params/ui/compare_commands.h"

#include "app/my_edit_client.h"

// The windows of this group are being built; until then its commands do nothing.
void CompareCommands::OnCommand(int) { (void)client_; }

bool CompareCommands::OnNotification(int) { return false; }
