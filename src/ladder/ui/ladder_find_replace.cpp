// Find and Replace in the ladder window: the two dialogs share one place, and their requests run
// here against the program.
#include "ladder/ui/my_edit_child.h"

#include "gui/host.h"
#include "gui/keys.h"
#include "gui/surface.h"
#include "ladder/find_fields.h"
#include "ladder/power_scan.h"
#include "ladder/ui/coil_out_edit.h"
#include "ladder/ui/comment_dialog.h"
#include "ladder/ui/contact_edit.h"
#include "ladder/ui/ladder_find_dialog.h"
#include "ladder/ui/ladder_painter.h"
#include "ladder/ui/symbol_list.h"
#include "model/res_text.h"
#include "ops/online_state.h"
#include "res/own/ladder_pointers.h"
#include "res/string_ids.h"
#include "shell/app_document.h"
#include "shell/client_services.h"
#include "tools/ui/tool_windows.h"

#include <cstdio>
#include <cstring>

namespace {
// Fills a resource format with up to two strings; b is an empty string when the caller gives none,
// and the result is cut to fit 512 bytes.
std::string Formatted(int id, const std::string& a, const std::string& b = {}) {
    const std::string fmt = LoadString(id, 256);
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, fmt.c_str(), a.c_str(), b.c_str());
    return buffer;
}
} // namespace

// Find and Replace share their place: asking again for either brings back the one that is open.
bool MyEditChild::FrontFindOrReplace() {
    // Either flag means a dialog is already open. It gets the keyboard and no new one is made, so
    // these calls never open find and replace together.
    const ShellState& s = client_->State();
    if (!s.findOpen && !s.replaceOpen) return false;
    if (find_ && find_->IsCreated()) find_->TakeKeyboard();
    if (replace_ && replace_->IsCreated()) replace_->TakeKeyboard();
    return true;
}

void MyEditChild::OpenFind() {
    if (FrontFindOrReplace()) return;
    find_ = std::make_unique<LadderFindDialog>(this, client_->State());
    find_->Create();
    find_->TakeKeyboard();
}

void MyEditChild::OpenReplace() {
    if (FrontFindOrReplace()) return;
    replace_ = std::make_unique<LadderReplaceDialog>(this, client_->State());
    replace_->Create();
    replace_->TakeKeyboard();
}

void MyEditChild::CloseFindReplace() {
    if (find_) find_->Quit();
    if (replace_) replace_->Quit();
}

void MyEditChild::RunFind() {
    if (!IsLadder()) return;
    // The request comes from the stored search. A hit moves the cursor and repaints; a miss names
    // the contact or the symbol in its message.
    const FindRequest request = TheLadderSearch().Find();
    if (editor_.Find(request)) {
        Refresh();
        return;
    }
    gui::Beep();
    gui::MessageBox(Formatted(request.symbol ? res::kStrSymbolNotFound : res::kStrContactNotFound, request.text),
                    LoadString(res::kStrSearchMessage), gui::MbOk | gui::MbIconInformation);
}

void MyEditChild::RunReplace() {
    if (!IsLadder()) return;
    const LadderSearch& search = TheLadderSearch();
    const ReplaceRequest request = search.Replace();
    // Up searches backward. Any other direction searches forward from the cell that ReplaceOrigin
    // gives for it.
    const bool backward = request.direction == ReplaceDirection::Up;
    ViewCell found;
    if (!editor_.FindFrom(editor_.ReplaceOrigin(request), request.text, false, backward, found)) {
        gui::Beep();
        gui::MessageBox(Formatted(res::kStrContactNotFound, request.text), LoadString(res::kStrSearchMessage),
                        gui::MbOk | gui::MbIconInformation);
        return;
    }
    // The cursor moves to the match before any question, so the cell is visible while the user
    // decides.
    editor_.GoTo(found);
    Refresh();
    const std::string caption = LoadString(res::kStrReplaceMessage);
    // Shared by single and Replace All: it explains the refusal, adds a line for a doubly used new
    // contact, and returns true only on Yes.
    auto cantReplace = [&](ReplaceCheck check) {
        gui::Beep();
        std::string text = Formatted(res::kStrCantReplace, request.text, search.newText);
        if (check == ReplaceCheck::DoubleUsed) text += "\n" + search.newText + " " + LoadString(res::kStrDoubleUsed);
        text += "\n\n" + LoadString(res::kStrContinueQuestion);
        return gui::MessageBox(text, caption, gui::MbYesNo | gui::MbIconQuestion | gui::MbDefaultNo) ==
               gui::Answer::Yes;
    };
    if (!request.all) {
        // The replace dialog is hidden during the question and shown again only if it still
        // exists.
        if (replace_) replace_->Show(false);
        const gui::Answer a = gui::MessageBox(Formatted(res::kStrReplaceQuestion, request.text, search.newText),
                                              caption, gui::MbYesNoCancel | gui::MbIconQuestion | gui::MbDefaultCancel);
        if (a == gui::Answer::Yes) {
            const ReplaceCheck check = editor_.ReplaceAt(found, request.newKind, request.newNumber);
            // For a single replace the answer to the refusal is ignored; No and Cancel both leave
            // the cell unchanged.
            if (check != ReplaceCheck::Allowed) cantReplace(check);
        }
        if (replace_ && replace_->IsCreated()) replace_->Show(true);
        Refresh();
        return;
    }
    // Replace All asks once. The callback moves the cursor to each cell it is given, and its Yes
    // or No is what it returns to ReplaceAll.
    if (gui::MessageBox(LoadString(res::kStrReplaceAllQuestion), caption,
                        gui::MbYesNo | gui::MbIconQuestion | gui::MbDefaultNo) !=
        gui::Answer::Yes)
        return;
    editor_.ReplaceAll(request, found, [&](ViewCell cell, ReplaceCheck check) {
        editor_.GoTo(cell);
        Refresh();
        return cantReplace(check);
    });
    Refresh();
}
