// The application: start-up in order, the logo, then the frame waits for commands.
#pragma once

#include <memory>
#include <string>

class MyFrame;
namespace gui {
class Dialog;
class Window;
} // namespace gui

class MyApp {
public:
    MyApp();
    ~MyApp();
    // Creates and shows the frame; logoSeconds is how long the logo stays (4 at a normal start).
    void InitMainWindow(double logoSeconds = 4.0);
    MyFrame& Frame() { return *frame_; }
    // The logo window, created and exactly the size of its picture.
    static std::unique_ptr<gui::Dialog> MakeLogo(gui::Window* parent, bool largeFonts);

private:
    void ShowLogo(double seconds);
    std::unique_ptr<MyFrame> frame_;
};
