// Dialogs built from templates of the resource library (or of the program), with their controls
// addressed by number.
#pragma once

#include "gui/window.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vdxres {
struct Dialog;
struct Control;
}

namespace gui {

struct DialogImpl;

// Result of checking an edit box's text while it is typed.
enum class InputCheck { Acceptable, Intermediate, Invalid };

class Dialog : public Window {
public:
    // A template of the resource library by id.
    Dialog(Window* parent, int templateId);
    // A template the program carries itself.
    Dialog(Window* parent, const vdxres::Dialog& ownTemplate);
    ~Dialog() override;

    int TemplateId() const;

    // Modal: returns the id of the button that closed it (IdOk, IdCancel, ...).
    int Execute();
    // Modeless.
    void Create();
    bool IsCreated() const;
    // A modeless dialog the user asked for comes to the front and takes the keyboard.
    void TakeKeyboard();
    void CloseWindow(int result);
    void Destroy();

    // Overridables.
    virtual void SetupWindow() {}
    // A button was pressed. The default closes with IdOk (after CanClose) or IdCancel.
    void OnCommand(int id) override;
    // An edit's text, a combo's selection, a check box, a radio button or a tab changed.
    virtual void OnChange(int /*id*/) {}
    virtual void OnDestroyed() {}

    // Controls.
    bool HasControl(int id) const;
    std::string GetText(int id) const;
    void SetText(int id, const std::string& text);
    bool IsChecked(int id) const;
    void SetCheck(int id, bool checked);
    void Enable(int id, bool enabled);
    bool IsEnabled(int id) const;
    void ShowControl(int id, bool shown);
    bool IsShown(int id) const;
    // The text shown when the pointer rests on a control.
    void SetToolTip(int id, const std::string& tip);
    std::string ToolTip(int id) const;
    void ComboClear(int id);
    void ComboAdd(int id, const std::string& text);
    int ComboCount(int id) const;
    std::string ComboItem(int id, int index) const;
    int ComboSelection(int id) const;
    void ComboSelect(int id, int index);
    void SetTextLimit(int id, int characters);
    // Checks each edit of the text; an Invalid edit is refused as it is typed.
    void SetInputCheck(int id, std::function<InputCheck(std::string&)> check);
    void SetFocus(int id);
    int FocusedControl() const;
    void SelectAll(int id);
    // Selects count characters of an edit's text from start; SelectedText reads the selection.
    void SelectText(int id, int start, int count);
    std::string SelectedText(int id) const;
    int TabSelection(int id) const;
    void TabSelect(int id, int index);
    void ProgressSetRange(int id, int maximum);
    void ProgressStep(int id);
    int ProgressValue(int id) const;
    // A scroll bar control: its range and its thumb; setting the thumb tells the dialog nothing.
    void ScrollSetRange(int id, int minimum, int maximum);
    int ScrollPosition(int id) const;
    void ScrollSetPosition(int id, int position);
    void SetPicture(int id, const class Bitmap& picture);
    void SetCaptionText(const std::string& caption);
    std::string CaptionText() const;
    void MoveTo(int x, int y);
    // Where the dialog stands on the screen, as MoveTo takes it; a closed modeless dialog keeps
    // the place it had.
    Point Position() const;
    // A custom area drawn by the dialog.
    void SetCustomPaint(int id, std::function<void(class Surface&, const Rect&)> paint);
    void InvalidateControl(int id);
    // Where a control sits in the dialog, in pixels.
    Rect ControlRect(int id) const;
    // Each control that shows a text of its own (label, button, check box, radio button, group
    // caption, tab strip, the widest item of a drop-down list): the text, where the control sits,
    // and the room in pixels the text takes in the control's font together with what the control
    // draws beside it (a check mark, a button's bevel, a list's arrow). A text whose room is
    // larger than its control is cut.
    struct TextRoom {
        int id = 0; // 0 for a control without a number
        std::string text;
        Rect rect;
        Size needed;
        bool lines = false; // wrapped or broken into lines, where a lack of height loses a line
    };
    std::vector<TextRoom> TextRooms() const;
    // A control's text in a font of its own size (points) and weight, for readouts that must be
    // legible from a distance.
    void SetControlFont(int id, int points, bool bold);
    // A control drawn as an alarm (white bold text on red) or as usual again, for a state that must
    // not be overlooked.
    void SetAlert(int id, bool alert);
    bool IsAlert(int id) const;
    // Controls of the program's own added below a template's, the dialog growing by extraHeight
    // (dialog units, as the controls' places).
    void AddControls(const vdxres::Control* controls, int count, int extraHeight);

    // A dialog the user may make larger than its template (never smaller). Each listed control
    // follows the dialog's right and bottom edges as its flags say; the others keep their place.
    enum Follow : unsigned {
        kMoveRight = 1,   // keeps its distance to the right edge
        kMoveDown = 2,    // keeps its distance to the bottom edge
        kGrowWidth = 4,   // its right side follows the right edge
        kGrowHeight = 8,  // its bottom follows the bottom edge
    };
    struct Follower {
        int id;
        unsigned follow;
    };
    void MakeResizable(const std::vector<Follower>& followers);
    // The dialog's outer size in pixels, as the user would drag it.
    void Resize(int width, int height);
    // A dialog that keeps one size, given in pixels rather than by its template.
    void SetFixedSize(int width, int height);
    Size DialogSize() const;

    // Acting as a person on the controls (tests and scripted runs).
    void Press(int id);
    void Type(int id, const std::string& text);
    // Moves a scroll bar's thumb and lets it go there.
    void ScrollTo(int id, int position);

    DialogImpl* DialogImplPtr() const { return dialog_.get(); }

private:
    Dialog(Window* parent, std::unique_ptr<DialogImpl> impl);
    std::unique_ptr<DialogImpl> dialog_;
};

} // namespace gui
