// "Find Dialog" and "Replace Dialog": small modeless dialogs that collect and check a search or
// replace request. The search itself runs in the ladder window: the dialogs send it notification
// 53 (find) or 54 (replace), family 3333, and it reads the request from TheLadderSearch().
#pragma once

#include "gui/dialog.h"
#include "ladder/find_fields.h"
#include "shell/shell_state.h"

// Notifications to the ladder window.
constexpr int kNoteFindNext = 53;
constexpr int kNoteReplace = 54;

class LadderFindDialog : public gui::Dialog {
public:
    // notify: the ladder window that runs the search. The dialog keeps shell.findOpen set while it
    // is open. Show it with Create(); it lives until "&Quit" or Quit().
    LadderFindDialog(gui::Window* notify, ShellState& shell,
                     LadderSearch& search = TheLadderSearch());
    ~LadderFindDialog() override;

    // Marks the dialog closed and closes it ("&Quit", and notification 55 through the window).
    void Quit();

    void SetupWindow() override;
    void OnChange(int id) override;
    void OnCommand(int id) override;

private:
    void ShowChoices();

    gui::Window* notify_;
    ShellState& shell_;
    LadderSearch& search_;
};

class LadderReplaceDialog : public gui::Dialog {
public:
    // As the find dialog, with shell.replaceOpen. "Change &All" closes the dialog after its
    // request.
    LadderReplaceDialog(gui::Window* notify, ShellState& shell,
                        LadderSearch& search = TheLadderSearch());
    ~LadderReplaceDialog() override;

    void Quit();

    void SetupWindow() override;
    void OnChange(int id) override;
    void OnCommand(int id) override;

private:
    // Checks both fields; on an error shows it and returns false.
    bool CheckFields();
    bool CheckField(int id, int captionId);
    void Request(bool all);

    gui::Window* notify_;
    ShellState& shell_;
    LadderSearch& search_;
};
