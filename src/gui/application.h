// The toolkit's application object for the life of the program.
#pragma once

#include <functional>
#include <memory>

namespace gui {

// Creates the application, runs start (which builds and shows the windows), waits for events
// until the last window closes, then runs stop (which releases the windows while the toolkit is
// still there); returns the exit status.
int RunApplication(int& argc, char** argv, const std::function<void()>& start,
                   const std::function<void()>& stop);

// Work that draws (printing to a file) but shows nothing: the toolkit runs without a display.
// Returns what work returns.
int RunWithoutWindows(int& argc, char** argv, const std::function<int()>& work);

// The toolkit for a program that drives its windows itself (the window tests): made once, before
// any window, and kept until the last is gone.
class Toolkit {
public:
    Toolkit(int& argc, char** argv);
    ~Toolkit();
    Toolkit(const Toolkit&) = delete;
    Toolkit& operator=(const Toolkit&) = delete;
    // Lets the queued events run once (without the scripted host's hook).
    static void RunQueued();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace gui
