// "Compare File with File": the two parameter files to compare.
#pragma once

#include "gui/dialog.h"
#include "params/ui/comp_file_choice.h"

#include <array>
#include <string>

class CompTwoFile : public gui::Dialog {
public:
    static constexpr int kTemplate = 48;
    static constexpr int kPath1 = 101, kBrowse1 = 103, kPath2 = 104, kBrowse2 = 105;

    // startFolder: where the file dialogs open first.
    CompTwoFile(gui::Window* parent, std::string startFolder);

    void OnCommand(int id) override;

    const std::array<ChosenFile, 2>& Files() const { return files_; }

private:
    std::string startFolder_;
    std::array<ChosenFile, 2> files_;
};
