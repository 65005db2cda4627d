/*
 * Builds the main window and hands it to a client created in the constructor: the caption and
 * menu, the status panes, the two tool bars and the View menu's Bus Traffic item. Bus Traffic is
 * the only command this frame answers itself. Every other command, enable query, key and the close
 * question goes on to the client. The Bus Traffic window is created on its first use from the
 * client's drive connection, and that same window is opened again on each later use.
 */
#include "app/my_frame.h"

#include "app/command_table.h"
#include "app/my_edit_client.h"
#include "gui/pictures.h"
#include "model/res_text.h"
#include "ops/ui/bus_traffic_window.h"
#include "ops/ui/drive_operations.h"
#include "res/string_ids.h"

#include <cstdio>
#include <string>

namespace {
constexpr int kMainMenu = 1000;

// The tool tip of a button: its menu item's name without mnemonic and dots, and the shortcut the
// menu shows after the tab, as "New (Ctrl+N)".
std::string TipOf(const MyFrame& frame, int id) {
    // Menu text such as "&New...\tCtrl+N" becomes key "Ctrl+N" and name "&New...". Dropping every
    // '&' and the trailing dots and spaces gives "New (Ctrl+N)". Without a tab the tip is the bare
    // name.
    std::string t = frame.MenuItemText(id);
    std::string key;
    if (auto tab = t.find('\t'); tab != std::string::npos) {
        key = t.substr(tab + 1);
        t.resize(tab);
    }
    std::string out;
    for (char c : t)
        if (c != '&') out += c;
    while (!out.empty() && (out.back() == '.' || out.back() == ' ')) out.pop_back();
    return key.empty() ? out : out + " (" + key + ")";
}
} // namespace

// TipOf reads menu item text, so the tool bars are built only after the base constructor has
// loaded menu kMainMenu. The client is made and set before any bar or pane exists.
MyFrame::MyFrame() : gui::FrameWindow(ResText(res::kStrFrameCaption), kMainMenu) {
    // The program's icon, for the task bar and the window list.
    SetIcon(gui::Picture("ICON1"));
    client_ = std::make_unique<MyEditClient>(this);
    SetClient(client_.get());
    BuildStatusBar();
    BuildToolBars();
    // View: the traffic window sits above the tool bar's item, apart from both groups.
    InsertMenuItem(cmd::LadderToolbar, cmd::BusTraffic, LoadString(res::kStrBusTrafficItem));
    // Both items are inserted before the LadderToolbar item, so the separator, inserted second,
    // ends up between Bus Traffic and that item.
    InsertMenuItem(cmd::LadderToolbar, cmd::BusTrafficSeparator, std::string());
}

MyFrame::~MyFrame() = default;

void MyFrame::BuildStatusBar() {
    // The model pane's text is the kStrModelPane pattern with the "no model" text put in, cut to
    // fit the 40-byte buffer if it is longer.
    char model[40];
    std::snprintf(model, sizeof model, LoadString(res::kStrModelPane, 40).c_str(),
                  LoadString(res::kStrNoModel, 20).c_str());
    // Panes appear left to right in call order, each with the width given first.
    AddStatusPane(12, LoadString(res::kStrNoneFileName, 20));
    AddStatusPane(5, LoadString(res::kStrVersionUnknown, 20));
    AddStatusPane(10, LoadString(res::kStrLadderStatusStop, 40));
    AddStatusPane(8, LoadString(res::kStrNoStationLinked, 40));
    AddStatusPane(12, model);
    AddStatusPane(5, LoadString(res::kStrOfflineEdit, 20));
    AddStatusPane(30, std::string(), true);
}

void MyFrame::BuildToolBars() {
    // A glyph of 0 stands for a separator, and its command is then ignored.
    struct Button {
        int glyph; // 0 = separator
        int command;
    };
    static const Button mainButtons[] = {
        {1, cmd::New},      {2, cmd::Open},     {3, cmd::Save},    {0, 0},
        {4, cmd::Print},    {5, cmd::PrintPreview}, {0, 0},        {9, cmd::Symbol},
        {0, 0},             {296, cmd::Link},   {10, cmd::Monitor}, {11, cmd::Simulator},
        {12, cmd::Run},     {13, cmd::Stop},    {293, cmd::Quit},  {14, cmd::Read},
        {15, cmd::Write},   {0, 0},             {16, cmd::HelpContent},
    };
    // The main bar's tips come from the menu through TipOf, so each of its commands needs a menu
    // item to give it a name.
    mainBar_ = AddToolBar("Main", false, false);
    for (const Button& b : mainButtons) {
        if (b.glyph == 0)
            AddToolSeparator(mainBar_);
        else
            AddToolButton(mainBar_, b.command, gui::Picture(std::to_string(b.glyph)), TipOf(*this, b.command));
    }
    // The ladder bar's command ids run from 502 to 515 in order, with the separators between them.
    static const Button ladderButtons[] = {
        {17, 502}, {18, 503}, {19, 504}, {20, 505}, {21, 506}, {23, 507}, {294, 508},
        {295, 509}, {24, 510}, {0, 0}, {26, 511}, {27, 512}, {0, 0}, {28, 513}, {29, 514},
        {290, 515},
    };
    ladderBar_ = AddToolBar(LoadString(res::kStrLadderTools), true, true);
    // Each tip is the string kStrFirstLadderToolTip plus the command's distance from
    // cmd::FirstLadderTool, so the tip strings must be in the same order as these commands.
    for (const Button& b : ladderButtons) {
        if (b.glyph == 0)
            AddToolSeparator(ladderBar_);
        else
            AddToolButton(ladderBar_, b.command, gui::Picture(std::to_string(b.glyph)),
                          LoadString(res::kStrFirstLadderToolTip + b.command - cmd::FirstLadderTool));
    }
}

void MyFrame::ShowLadderTools(bool show) { ShowToolBar(ladderBar_, show); }

void MyFrame::OnCommand(int id) {
    if (id == cmd::BusTraffic) {
        // The window is made once and kept, so closing and reopening it reuses the same window on
        // the same connection.
        if (!traffic_) traffic_ = std::make_unique<BusTrafficWindow>(client_->Drive().Comm());
        traffic_->Open();
        return;
    }
    client_->OnCommand(id);
}

void MyFrame::OnCommandEnable(int id, gui::CommandState& state) {
    if (id == cmd::BusTraffic) {
        state.enabled = true;
        // The item is always enabled, and it is checked only while the window exists and is open.
        state.checked = traffic_ && traffic_->IsOpen();
        return;
    }
    client_->OnCommandEnable(id, state);
}

// Key events carry no frame handling of their own and go straight to the client.
void MyFrame::OnKeyDown(int vk, gui::KeyModifiers held) { client_->OnKeyDown(vk, held); }

void MyFrame::OnKeyUp(int vk, gui::KeyModifiers held) { client_->OnKeyUp(vk, held); }

bool MyFrame::CanClose() { return client_->CanClose(); }
