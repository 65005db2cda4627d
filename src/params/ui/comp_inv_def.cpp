/*
 * Station picker shared by two templates. It lists stations 1 to 254, preselects the one passed
 * in, and adds a 50/60 Hz list only where the template has that control. OK copies the selections
 * back into the fields the getters return.
 */
#include "params/ui/comp_inv_def.h"

#include "model/res_text.h"
#include "res/string_ids.h"

#include <string>

CompINVDef::CompINVDef(gui::Window* parent, int templateId, int station, bool use50Hz)
    : gui::Dialog(parent, templateId), station_(station), use50Hz_(use50Hz) {}

void CompINVDef::SetupWindow() {
    ComboClear(kStation);
    for (int n = kFirstStation; n <= kLastStation; ++n) ComboAdd(kStation, std::to_string(n));
    const bool known = station_ >= kFirstStation && station_ <= kLastStation;
    // List positions are offset by kFirstStation, so station 17 is position 16; a station outside
    // 1..254 falls back to position 0, which is station 1.
    ComboSelect(kStation, known ? station_ - kFirstStation : 0);
    // The station-only template has no frequency choice.
    if (HasControl(kFrequency)) {
        ComboClear(kFrequency);
        ComboAdd(kFrequency, LoadString(res::kStr50Hz));
        ComboAdd(kFrequency, LoadString(res::kStr60Hz));
        ComboSelect(kFrequency, use50Hz_ ? 0 : 1);
    }
}

void CompINVDef::OnCommand(int id) {
    if (id == gui::IdOk) {
        const int position = ComboSelection(kStation);
        // A negative position, meaning nothing is selected, keeps the station passed in.
        if (position >= 0) station_ = kFirstStation + position;
        if (HasControl(kFrequency)) use50Hz_ = ComboSelection(kFrequency) == 0;
    }
    gui::Dialog::OnCommand(id);
}
