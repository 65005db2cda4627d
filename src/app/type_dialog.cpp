/*
 * Runs the "Model select" dialog, which holds a model code, a frequency base and a document kind.
 * Setup fills the model and frequency lists from the given values and offers two kinds. The
 * description follows whichever model is selected. OK copies the three choices back into the
 * members, and any other way out leaves the values passed in.
 */
#include "app/type_dialog.h"

#include "model/res_text.h"
#include "params/drive_models.h"
#include "params/ui/model_choices.h"
#include "res/string_ids.h"

namespace {
// The descriptions run to eight lines.
constexpr std::size_t kDescriptionBuffer = 301;
} // namespace

TypeDialog::TypeDialog(gui::Window* parent, int32_t modelCode, bool use50Hz, DocumentKind kind)
    : gui::Dialog(parent, kTemplate), modelCode_(modelCode), use50Hz_(use50Hz), kind_(kind) {}

void TypeDialog::SetupWindow() {
    FillModelChoices(*this, kModel, kFrequency, modelCode_, use50Hz_);

    ComboClear(kKind);
    ComboAdd(kKind, LoadString(res::kStrInverterParameter));
    ComboAdd(kKind, LoadString(res::kStrPlcLadder));
    // Index 1 is the ladder kind, and any other kind selects index 0, the parameter kind.
    ComboSelect(kKind, kind_ == DocumentKind::PlcLadder ? 1 : 0);
    ShowDescription();
}

void TypeDialog::ShowDescription() {
    const DriveModel* model = FindModel(CodeOfPosition(ComboSelection(kModel)));
    // A position with no known model blanks the description. The text is read with a buffer of
    // kDescriptionBuffer.
    SetText(kDescription, model ? LoadString(model->descriptionId, kDescriptionBuffer) : std::string());
}

void TypeDialog::OnChange(int id) {
    if (id == kModel) ShowDescription();
}

void TypeDialog::OnCommand(int id) {
    if (id == gui::IdOk) {
        modelCode_ = CodeOfPosition(ComboSelection(kModel));
        kind_ = ComboSelection(kKind) == 1 ? DocumentKind::PlcLadder : DocumentKind::InverterParameters;
        // The first frequency entry counts as 50 Hz, and any other selection does not.
        use50Hz_ = ComboSelection(kFrequency) == 0;
    }
    // The base handles OK and Cancel after the choices are read, so the choices are in place when
    // the dialog ends.
    gui::Dialog::OnCommand(id);
}
