// The model and frequency-base lists of the dialogs that choose a model.
#pragma once

#include "gui/dialog.h"

#include <cstdint>

// Fills a model list with the selectable models and a frequency list with "50 Hz" / "60 Hz", and
// selects the given ones; "Model select" and the files-with-default comparison share them.
void FillModelChoices(gui::Dialog& dialog, int modelControl, int frequencyControl, int32_t modelCode,
                      bool use50Hz);
