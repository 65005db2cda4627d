#include "app/my_app.h"

#include "app/documents.h"
#include "app/my_edit_client.h"
#include "app/my_frame.h"
#include "gui/dialog.h"
#include "gui/host.h"
#include "gui/pictures.h"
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

std::unique_ptr<gui::Dialog> MyApp::MakeLogo(gui::Window* parent, bool largeFonts) {
    auto logo = std::make_unique<gui::Dialog>(
        parent, *own::FindOwnDialog(largeFonts ? own::kLogoDialogLarge : own::kLogoDialog));
    logo->Create();
    // The template's dialog units come out wider or taller than the picture with most fonts: the
    // window takes the picture's size, so that no strip of the dialog's face shows beside it.
    const gui::Bitmap picture = gui::Picture("STARTLOGO");
    if (!picture.IsNull()) logo->SetFixedSize(picture.Width(), picture.Height());
    return logo;
}

void MyApp::ShowLogo(double seconds) {
    const std::unique_ptr<gui::Dialog> made = MakeLogo(frame_.get(), frame_->Client().State().largeFonts);
    gui::Dialog& logo = *made;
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
