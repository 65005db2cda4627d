// A parameter file chosen with a path button of the comparison dialogs.
#pragma once

#include <string>

namespace gui {
class Dialog;
}

struct ChosenFile {
    bool chosen = false;
    std::string title;  // the name without its folder
    std::string folder;
    std::string path;
};

// Shows the file-open dialog for parameter files, starting in startFolder; on a choice the file
// is remembered and its full path shown in the dialog's box. false when the user cancelled.
bool ChooseParameterFile(gui::Dialog& dialog, int box, const std::string& startFolder, ChosenFile& file);
