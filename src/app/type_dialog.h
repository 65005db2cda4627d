// "Model select": the model, the frequency base and the kind of a new document.
#pragma once

#include "gui/dialog.h"
#include "model/ladder_program.h"

#include <cstdint>

class TypeDialog : public gui::Dialog {
public:
    static constexpr int kTemplate = 14;
    static constexpr int kModel = 101, kKind = 105, kDescription = 104, kFrequency = 107;

    TypeDialog(gui::Window* parent, int32_t modelCode, bool use50Hz, DocumentKind kind);

    void SetupWindow() override;
    void OnChange(int id) override;
    void OnCommand(int id) override;

    // What OK chose; the values passed in until then.
    int32_t ModelCode() const { return modelCode_; }
    bool Use50Hz() const { return use50Hz_; }
    DocumentKind Kind() const { return kind_; }

private:
    void ShowDescription();
    int32_t modelCode_;
    bool use50Hz_;
    DocumentKind kind_;
};
