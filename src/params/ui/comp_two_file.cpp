/*
 * Two-file picker in which each browse button fills its own slot through ChooseParameterFile. OK
 * is swallowed until both slots hold a chosen file.
 */
#include "params/ui/comp_two_file.h"

CompTwoFile::CompTwoFile(gui::Window* parent, std::string startFolder)
    : gui::Dialog(parent, kTemplate), startFolder_(std::move(startFolder)) {}

void CompTwoFile::OnCommand(int id) {
    switch (id) {
    case kBrowse1: ChooseParameterFile(*this, kPath1, startFolder_, files_[0]); return;
    case kBrowse2: ChooseParameterFile(*this, kPath2, startFolder_, files_[1]); return;
    case gui::IdOk:
        // Nothing to compare until both files are there.
        if (!files_[0].chosen || !files_[1].chosen) return;
        break;
    default: break;
    }
    gui::Dialog::OnCommand(id);
}
