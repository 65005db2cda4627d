// "Edit Comments": the four texts of one comment row of the ladder view.
#pragma once

#include "gui/dialog.h"

class CommentDialog : public gui::Dialog {
public:
    // viewRow: 0-based view row of the comment row in TheDocument().program. On IdOk the four
    // texts are written into that row's comment block; the caller marks the document modified.
    CommentDialog(gui::Window* parent, int viewRow);

    void SetupWindow() override;
    bool CanClose() override;

private:
    int viewRow_;
};
