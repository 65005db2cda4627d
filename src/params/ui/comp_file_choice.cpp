/*
 * Runs the parameter file-open dialog for one path box, then stores the chosen path, its name and
 * its folder in the ChosenFile and writes the full path into the box.
 */
#include "params/ui/comp_file_choice.h"

#include "gui/dialog.h"
#include "gui/host.h"
#include "model/res_text.h"
#include "res/string_ids.h"

#include <filesystem>

bool ChooseParameterFile(gui::Dialog& dialog, int box, const std::string& startFolder, ChosenFile& file) {
    // A second choice for the same box starts where the first one was found.
    const std::string& folder = file.chosen ? file.folder : startFolder;
    const std::optional<std::string> path =
        gui::OpenFileDialog(ResText(res::kStrFileOpenTitle), ResText(res::kStrParameterFilter), folder);
    // A cancel or an empty path returns before anything is stored, so an earlier choice for the
    // box and its folder stay as they were.
    if (!path || path->empty()) return false;
    const std::filesystem::path p(*path);
    file.chosen = true;
    file.path = *path;
    file.title = p.filename().string();
    file.folder = p.parent_path().string();
    dialog.SetText(box, file.path);
    return true;
}
