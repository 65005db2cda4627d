// Every text of every dialog fits its control, measured in the font and style the window layer
// draws it with. ctest runs this at 96 dpi, at 120 dpi and at a scale factor of 1.25; each run
// saves its pictures under its own name.
#include "gui/dialog.h"
#include "res/own/own_templates.h"
#include "res/vdxres_format.h"
#include "support/gui_test.h"

#include <cstdlib>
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
    host().screen.reset(); // the screen as the toolkit has it, not the tests' usual one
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
