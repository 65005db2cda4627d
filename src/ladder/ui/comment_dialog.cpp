/*
 * Loads the four texts of one comment row into length-limited fields when the dialog opens and
 * stores them back into that row's comment block in CanClose. A view row outside 0..kViewRows-1
 * shows empty fields and stores nothing.
 */
#include "ladder/ui/comment_dialog.h"

#include "shell/app_document.h"

#include <array>

namespace {
constexpr std::array<int, kCommentLines> kLineFields = {101, 114, 115, 116};
}

CommentDialog::CommentDialog(gui::Window* parent, int viewRow)
    : gui::Dialog(parent, 21), viewRow_(viewRow) {}

void CommentDialog::SetupWindow() {
    const bool valid = viewRow_ >= 0 && viewRow_ < kViewRows;
    for (int i = 0; i < kCommentLines; ++i) {
        SetTextLimit(kLineFields[i], kCommentLineCapacity);
        SetText(kLineFields[i],
                valid ? TheDocument().program.comments[viewRow_].lines[i] : std::string());
    }
    SetFocus(kLineFields[0]);
}

bool CommentDialog::CanClose() {
    if (viewRow_ < 0 || viewRow_ >= kViewRows) return true;
    CommentBlock& block = TheDocument().program.comments[viewRow_];
    // Each text is cut to kCommentLineCapacity again on the way in, so the block never holds a
    // longer line.
    for (int i = 0; i < kCommentLines; ++i)
        block.lines[i] = GetText(kLineFields[i]).substr(0, kCommentLineCapacity);
    return true;
}
