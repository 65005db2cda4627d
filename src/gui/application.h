// The toolkit's application object for the life of the program.
#pragma once

#include <functional>

namespace gui {

// Creates the application, runs start (which builds and shows the windows), waits for events
// until the last window closes, then runs stop (which releases the windows while the toolkit is
// still there); returns the exit status.
int RunApplication(int& argc, char** argv, const std::function<void()>& start,
                   const std::function<void()>& stop);

// Work that draws (printing to a file) but shows nothing: the toolkit runs without a display.
// Returns what work returns.
int RunWithoutWindows(int& argc, char** argv, const std::function<int()>& work);

} // namespace gui
