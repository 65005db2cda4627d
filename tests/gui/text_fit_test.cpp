// Every text of every dialog fits its control, measured in the font and style the window layer
// draws it with. ctest runs this at 96 dpi, at 120 dpi and at a scale factor of 1.25; each run
// saves its pictures under its own name.
#include "gui/dialog.h"
#include "link/link_settings.h"
#include "link/ui/link_dialogs.h"
#include "ops/ui/password_dialogs.h"
#include "ops/ui/transfer_dialogs.h"
#include "res/own/own_templates.h"
#include "res/string_ids.h"
#include "res/vdxres_format.h"
#include "support/gui_test.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {
std::string RunName() {
    const char* scale = std::getenv("QT_SCALE_FACTOR");
    if (scale && *scale) return std::string("x") + scale;
    return std::to_string(gui::Screen().logicalDpi) + "dpi";
}
} // namespace

using TextFitTest = GuiTest;

TEST_F(TextFitTest, EveryTextFitsItsControl) {
    if (!TextFitMeasurable()) GTEST_SKIP() << "under wine the dialog fonts are faces of other widths than Windows' own";
    host().screen.reset(); // the screen as the toolkit has it, not the tests' usual one
    host().onDialogRun = nullptr; // each is checked below, under the name of this run
    const std::string run = RunName();
    std::vector<const vdxres::Dialog*> templates;
    const vdxres::Tables& t = kelmora_vdxres;
    for (int i = 0; i < t.dialogCount; ++i) templates.push_back(&t.dialogs[i]);
    for (int id : {own::kProgressDialog, own::kProgressAbortDialog, own::kTrafficDialog, own::kTrendDialog})
        templates.push_back(own::FindOwnDialog(id));
    for (const vdxres::Dialog* d : templates) {
        ASSERT_NE(d, nullptr);
        gui::Dialog dialog(nullptr, *d);
        dialog.Create();
        ExpectTextsFit(dialog, run + ", template " + std::to_string(d->id));
        Grab(dialog, "fit_" + run + "_" + std::to_string(d->id));
        dialog.Destroy();
    }
}

// The dialogs whose texts and lists are filled as they open, with what they then show.
TEST_F(TextFitTest, TheTextsDialogsFillInAsTheyOpenFitToo) {
    if (!TextFitMeasurable()) GTEST_SKIP() << "under wine the dialog fonts are faces of other widths than Windows' own";
    host().screen.reset();
    host().onDialogRun = nullptr;
    const std::string run = RunName();
    LinkSettings settings;
    StationList stations;
    const std::vector<FoundStation> found{{1, 201, 230}, {7, 201, 231}};
    const std::function<std::unique_ptr<gui::Dialog>()> makers[] = {
        [&] { return std::make_unique<ReadDialog>(nullptr, 1, DocumentKind::InverterParameters, EditMode::OfflineEdit,
                                                  false, false); },
        [&] { return std::make_unique<WriteDialog>(nullptr, stations, 1); },
        [&] { return std::make_unique<COMMDialog>(nullptr, settings, stations, 1, false, &found); },
        [&] { return std::make_unique<MonitorSELDialog>(nullptr, stations, 1, false, std::vector<int>{1, 7}); },
        [&] { return std::make_unique<StationSelectDialog>(nullptr, res::kStrSetPassword, 1); },
        [&] { return std::make_unique<PASSDialog>(nullptr, PASSDialog::kConfirmTemplate); },
    };
    for (const auto& make : makers) {
        std::unique_ptr<gui::Dialog> dialog = make();
        dialog->Create();
        ExpectTextsFit(*dialog, run);
        Grab(*dialog, "fit_" + run + "_open_" + std::to_string(dialog->TemplateId()));
        dialog->Destroy();
    }
}
