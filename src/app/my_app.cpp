#include "app/my_app.h"

#include "app/documents.h"
#include "app/my_edit_client.h"
#include "app/my_frame.h"
#include "gui/dialog.h"
#include "gui/host.h"
#include "res/own/own_templates.h"

#include <chrono>
#include <filesystem>
#include <thread>

MyApp::MyApp() { own::RegisterOwnPictures(); }

MyApp::~MyApp() = default;

void MyApp::InitMainWindow(double logoSeconds) {
    frame_ = std::make_unique<MyFrame>();
    ShellState& state = frame_->Client().State();
    std::error_code ec;
    state.programFolder = std::filesystem::current_path(ec).string();
    state.largeFonts = gui::Screen().logicalDpi > 96;
    frame_->Client().Docs().LoadRecentFiles();
    frame_->ShowMaximized();
    frame_->RefreshCommands();
    ShowLogo(logoSeconds);
}

void MyApp::ShowLogo(double seconds) {
    const bool large = frame_->Client().State().largeFonts;
    gui::Dialog logo(frame_.get(), *own::FindOwnDialog(large ? own::kLogoDialogLarge : own::kLogoDialog));
    logo.Create();
    const gui::ScreenMetrics screen = gui::Screen();
    logo.MoveTo(screen.width / 2 - 180, screen.height / 2 - 90);
    // Wall-clock wait that keeps the frame painting.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        gui::ProcessEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    logo.Destroy();
}
