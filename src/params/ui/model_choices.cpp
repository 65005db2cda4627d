/*
 * Fills a dialog's model list from the selectable models and its frequency list with the two
 * bases, then selects the current ones.
 */
#include "params/ui/model_choices.h"

#include "model/res_text.h"
#include "params/drive_models.h"
#include "res/string_ids.h"

void FillModelChoices(gui::Dialog& dialog, int modelControl, int frequencyControl, int32_t modelCode,
                      bool use50Hz) {
    dialog.ComboClear(modelControl);
    for (int32_t code : SelectableModels()) dialog.ComboAdd(modelControl, ModelName(code));
    // The model is selected by its position among SelectableModels, not by its code. In the
    // frequency list 50 Hz is position 0, which the readers of the list rely on.
    dialog.ComboSelect(modelControl, PositionOfCode(modelCode));
    dialog.ComboClear(frequencyControl);
    dialog.ComboAdd(frequencyControl, LoadString(res::kStr50Hz));
    dialog.ComboAdd(frequencyControl, LoadString(res::kStr60Hz));
    dialog.ComboSelect(frequencyControl, use50Hz ? 0 : 1);
}
