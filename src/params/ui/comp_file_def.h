// "Compare Files with Default": up to three parameter files, the model and the frequency base
// whose defaults they are compared with.
#pragma once

#include "gui/dialog.h"
#include "params/ui/comp_file_choice.h"

#include <array>
#include <cstdint>
#include <string>

class CompFileDef : public gui::Dialog {
public:
    static constexpr int kTemplate = 49;
    static constexpr int kPath1 = 101, kBrowse1 = 103, kPath2 = 104, kBrowse2 = 105, kPath3 = 106, kBrowse3 = 107;
    static constexpr int kModel = 109, kFrequency = 112;

    CompFileDef(gui::Window* parent, std::string startFolder, int32_t modelCode, bool use50Hz);

    void SetupWindow() override;
    void OnCommand(int id) override;

    // What OK chose; files not chosen have empty paths.
    const std::array<ChosenFile, 3>& Files() const { return files_; }
    int32_t ModelCode() const { return modelCode_; }
    bool Use50Hz() const { return use50Hz_; }

private:
    std::string startFolder_;
    std::array<ChosenFile, 3> files_;
    int32_t modelCode_;
    bool use50Hz_;
};
