#include "print/ui/print_commands.h"

#include "app/my_edit_client.h"

// The windows of this group are being built; until then its commands do nothing.
void PrintCommands::OnCommand(int) { (void)client_; }

bool PrintCommands::OnNotification(int) { return false; }
