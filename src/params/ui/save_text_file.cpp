/*
 * Runs the Save As exchange in a loop: a name with no file part, or No to replacing, shows the
 * dialog again, while a cancel or a failed write ends it with false.
 */
#include "params/ui/save_text_file.h"

#include "gui/host.h"
#include "model/res_text.h"
#include "model/text_stream.h"
#include "res/string_ids.h"

#include <cstdio>
#include <filesystem>
#include <optional>

bool SaveTextFileAs(const std::string& title, const std::string& filter, const std::string& name,
                    const std::string& extension, std::string& folder, const std::function<std::string()>& text) {
    for (;;) {
        const std::optional<std::string> chosen = gui::SaveFileDialog(title, filter, folder, name);
        if (!chosen || chosen->empty()) return false;
        std::filesystem::path path(*chosen);
        if (path.filename().empty()) continue;
        // A bare "trend" becomes "trend.csv"; a name that already has any extension keeps it.
        if (!path.has_extension()) path += "." + extension;
        std::error_code ec;
        if (std::filesystem::exists(path, ec)) {
            char question[512];
            std::snprintf(question, sizeof question, ResText(res::kStrReplaceFileQuestion).c_str(),
                          path.filename().string().c_str());
            if (gui::MessageBox(question, title, gui::MbYesNo | gui::MbIconWarning | gui::MbDefaultNo) !=
                gui::Answer::Yes)
                continue;
        }
        // The folder is kept before the write, so the next dialog opens there even when the write
        // fails.
        folder = path.parent_path().string();
        WriteRefusal why = WriteRefusal::None;
        if (WriteFileReplacing(path.string(), text(), &why)) return true;
        gui::MessageBox(ResText(why == WriteRefusal::ReadOnly ? res::kStrFileReadOnly : res::kStrErrorOpeningFile),
                        ResText(res::kStrErrorMessage), gui::MbOk | gui::MbIconError);
        return false;
    }
}
