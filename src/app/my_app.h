// The application: start-up in order, the logo, then the frame waits for commands.
#pragma once

#include <memory>
#include <string>

class MyFrame;

class MyApp {
public:
    MyApp();
    ~MyApp();
    // Creates and shows the frame; logoSeconds is how long the logo stays (4 at a normal start).
    void InitMainWindow(double logoSeconds = 4.0);
    MyFrame& Frame() { return *frame_; }

private:
    void ShowLogo(double seconds);
    std::unique_ptr<MyFrame> frame_;
};
