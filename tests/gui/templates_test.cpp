// Every dialog template of the library builds into a dialog with its controls; the pictures of
// all of them are saved so that a change of layout can be looked at.
#include "gui/dialog.h"
#include "res/vdxres_format.h"
#include "support/gui_test.h"

#include <set>

using TemplatesTest = GuiTest;

TEST_F(TemplatesTest, EveryTemplateBuildsWithItsNumberedControls) {
    const vdxres::Tables& t = kelmora_vdxres;
    ASSERT_EQ(t.dialogCount, 51);
    for (int i = 0; i < t.dialogCount; ++i) {
        const vdxres::Dialog& d = t.dialogs[i];
        gui::Dialog dialog(nullptr, d.id);
        EXPECT_EQ(dialog.CaptionText(), d.caption ? d.caption : "") << d.id;
        for (int c = 0; c < d.count; ++c) {
            if (d.controls[c].id > 0) {
                EXPECT_TRUE(dialog.HasControl(d.controls[c].id)) << d.id << "/" << d.controls[c].id;
            }
        }
        dialog.Create();
        Grab(dialog, "template_" + std::to_string(d.id));
        dialog.Destroy();
    }
}
