#include "ops/ui/online_cycle.h"

#include "app/my_edit_client.h"

// The windows of this group are being built; until then its commands do nothing.
void OnlineCycle::OnCommand(int) { (void)client_; }

bool OnlineCycle::OnNotification(int) { return false; }

void OnlineCycle::RunCycle() {}
