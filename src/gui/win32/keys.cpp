#include "gui/keys.h"

namespace gui {

// The toolkit's keys are the virtual-key numbers themselves.
int VirtualKeyOf(int toolkitKey) { return toolkitKey > 0 && toolkitKey < 256 ? toolkitKey : 0; }

} // namespace gui
