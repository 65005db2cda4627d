/*
 * Dialog for up to three parameter files plus a model and a frequency base. Each browse button
 * fills its own slot through ChooseParameterFile. OK reads both lists back only when at least one
 * file was chosen.
 */
#include "params/ui/comp_file_def.h"

#include "params/ui/model_choices.h"

#include "model/res_text.h"
#include "params/drive_models.h"
#include "res/string_ids.h"

CompFileDef::CompFileDef(gui::Window* parent, std::string startFolder, int32_t modelCode, bool use50Hz)
    : gui::Dialog(parent, kTemplate), startFolder_(std::move(startFolder)), modelCode_(modelCode), use50Hz_(use50Hz) {}

void CompFileDef::SetupWindow() {
    FillModelChoices(*this, kModel, kFrequency, modelCode_, use50Hz_);
}

void CompFileDef::OnCommand(int id) {
    switch (id) {
    case kBrowse1: ChooseParameterFile(*this, kPath1, startFolder_, files_[0]); return;
    case kBrowse2: ChooseParameterFile(*this, kPath2, startFolder_, files_[1]); return;
    case kBrowse3: ChooseParameterFile(*this, kPath3, startFolder_, files_[2]); return;
    case gui::IdOk:
        // With no file chosen, OK returns here and never reaches the base handler, so the dialog
        // stays open.
        if (!files_[0].chosen && !files_[1].chosen && !files_[2].chosen) return;
        modelCode_ = CodeOfPosition(ComboSelection(kModel));
        // Position 0 is 50 Hz because FillModelChoices adds that entry first.
        use50Hz_ = ComboSelection(kFrequency) == 0;
        break;
    default: break;
    }
    gui::Dialog::OnCommand(id);
}
