/*
 * Two modeless dialogs that fill the shared LadderSearch request and ask the ladder window to
 * carry it out. Each sets its flag in ShellState in SetupWindow and clears it in Quit, or in its
 * destructor if the dialog was created, so the window can tell that one is open. The find dialog
 * stores the text of the active mode on OK and sends find-next without closing. The replace dialog
 * first checks both contact fields. It then stores them, with an empty field turned into two
 * blanks, and sends replace. After a Change All request it closes itself.
 */
#include "ladder/ui/ladder_find_dialog.h"

#include "gui/host.h"
#include "model/res_text.h"
#include "res/string_ids.h"
#include "shell/client_services.h"

namespace {

constexpr int kUp = 103;
constexpr int kDown = 104;
constexpr int kByContact = 105;    // find
constexpr int kBySymbol = 106;     // find
constexpr int kContactField = 107; // find: contact; replace: contact to find
constexpr int kSymbolField = 108;  // find: symbol
// Shares id 108 with kSymbolField; the find dialog uses the symbol meaning and the replace dialog
// the new-contact meaning.
constexpr int kNewField = 108;     // replace: new contact
constexpr int kFromStart = 109;    // replace
constexpr int kChangeAll = 110;    // replace

// A contact is typed as at most two characters.
constexpr int kContactCapacity = 2;

// Two blanks (and one) stand for an empty cell; the field shows them as nothing.
std::string Shown(const std::string& text) {
    // Shown turns a stored blank cell into an empty field; OrEmptyCell does the reverse when
    // storing, so an empty field stands for an empty cell.
    return text == "  " || text == " " ? std::string() : text;
}

std::string OrEmptyCell(const std::string& field) {
    return field.empty() ? std::string("  ") : field;
}

} // namespace

// ---- find --------------------------------------------------------------------------------------

LadderFindDialog::LadderFindDialog(gui::Window* notify, ShellState& shell, LadderSearch& search)
    : gui::Dialog(notify, 34), notify_(notify), shell_(shell), search_(search) {}

LadderFindDialog::~LadderFindDialog() {
    // Only a dialog that was created clears the flag, so an object that was never shown leaves it
    // as it is.
    if (IsCreated()) shell_.findOpen = false;
}

void LadderFindDialog::SetupWindow() {
    shell_.findOpen = true;
    // Every opening starts a downward search by contact whatever the last request chose; the last
    // texts are kept.
    search_.direction = LadderSearch::kDown;
    search_.bySymbol = false;
    // The stored "  " of an empty cell is shown as an empty field.
    if (search_.contactText == "  ") search_.contactText.clear();
    SetTextLimit(kContactField, kContactCapacity);
    SetTextLimit(kSymbolField, kSymbolCapacity);
    SetText(kContactField, search_.contactText);
    SetText(kSymbolField, search_.symbolText);
    ShowChoices();
    SetFocus(kContactField);
    SelectAll(kContactField);
}

void LadderFindDialog::ShowChoices() {
    SetCheck(kByContact, !search_.bySymbol);
    SetCheck(kBySymbol, search_.bySymbol);
    Enable(kContactField, !search_.bySymbol);
    Enable(kSymbolField, search_.bySymbol);
    SetCheck(kUp, search_.direction == LadderSearch::kUp);
    SetCheck(kDown, search_.direction != LadderSearch::kUp);
}

void LadderFindDialog::OnChange(int id) {
    switch (id) {
    case kByContact:
        search_.bySymbol = false;
        break;
    case kBySymbol:
        search_.bySymbol = true;
        break;
    case kUp:
        search_.direction = LadderSearch::kUp;
        break;
    case kDown:
        search_.direction = LadderSearch::kDown;
        break;
    default:
        // Other ids change nothing and skip the redraw.
        return;
    }
    // Redraws both button pairs and enables only the field of the chosen mode.
    ShowChoices();
}

void LadderFindDialog::OnCommand(int id) {
    if (id == gui::IdOk) {
        if (search_.bySymbol) {
            // Only the active mode's text is stored; the other keeps its last value. The dialog
            // stays open, so each OK works as Find Next.
            search_.symbolText = GetText(kSymbolField).substr(0, kSymbolCapacity);
            SetFocus(kSymbolField);
        } else {
            search_.contactText = OrEmptyCell(GetText(kContactField).substr(0, kContactCapacity));
            SetFocus(kContactField);
        }
        // The window reads the request from the shared search, so the text must be stored before
        // this send.
        Send(notify_, kNoteFindNext, kFamilyDocument);
    } else if (id == gui::IdCancel) {
        Quit();
    }
}

void LadderFindDialog::Quit() {
    shell_.findOpen = false;
    // The flag is cleared even when there is no window to close.
    if (IsCreated()) CloseWindow(gui::IdCancel);
}

// ---- replace -----------------------------------------------------------------------------------

LadderReplaceDialog::LadderReplaceDialog(gui::Window* notify, ShellState& shell,
                                         LadderSearch& search)
    : gui::Dialog(notify, 35), notify_(notify), shell_(shell), search_(search) {}

LadderReplaceDialog::~LadderReplaceDialog() {
    if (IsCreated()) shell_.replaceOpen = false;
}

void LadderReplaceDialog::SetupWindow() {
    shell_.replaceOpen = true;
    search_.direction = LadderSearch::kDown;
    // Change All is set per request, so each opening starts with a single replace.
    search_.replaceAll = false;
    SetTextLimit(kContactField, kContactCapacity);
    SetTextLimit(kNewField, kContactCapacity);
    SetText(kContactField, Shown(search_.contactText));
    SetText(kNewField, Shown(search_.newText));
    SetCheck(kDown, true);
    SetCheck(kUp, false);
    SetCheck(kFromStart, false);
    SetFocus(kContactField);
}

void LadderReplaceDialog::OnChange(int id) {
    switch (id) {
    case kUp:
        search_.direction = LadderSearch::kUp;
        break;
    case kDown:
        search_.direction = LadderSearch::kDown;
        break;
    case kFromStart:
        // The buttons are not redrawn here, unlike in the find dialog.
        search_.direction = LadderSearch::kFromStart;
        break;
    default:
        break;
    }
}

bool LadderReplaceDialog::CheckField(int id, int captionId) {
    // The normalised text from CheckContactField is written back even when it reports an error. A
    // range error selects only the second character; other errors select the whole field.
    const FieldCheck check = CheckContactField(GetText(id));
    SetText(id, check.text);
    if (check.error == FieldError::None) return true;
    gui::Beep();
    SetFocus(id);
    if (check.error == FieldError::Range)
        SelectText(id, 1, 1);
    else
        SelectAll(id);
    gui::MessageBox(FieldErrorText(check), LoadString(captionId),
                    gui::MbOk | gui::MbIconInformation);
    return false;
}

bool LadderReplaceDialog::CheckFields() {
    // && stops at the first bad field, so only one message appears, and the contact to find is
    // checked first.
    return CheckField(kContactField, res::kStrFindFieldError) &&
           CheckField(kNewField, res::kStrNewFieldError);
}

void LadderReplaceDialog::Request(bool all) {
    if (!CheckFields()) return;
    search_.contactText = OrEmptyCell(GetText(kContactField));
    search_.newText = OrEmptyCell(GetText(kNewField));
    search_.replaceAll = all;
    SetFocus(kContactField);
    Send(notify_, kNoteReplace, kFamilyDocument);
    // Change All closes the dialog only after its request has been sent.
    if (all) Quit();
}

void LadderReplaceDialog::OnCommand(int id) {
    if (id == gui::IdOk)
        Request(false);
    else if (id == kChangeAll)
        Request(true);
    else if (id == gui::IdCancel)
        Quit();
}

void LadderReplaceDialog::Quit() {
    shell_.replaceOpen = false;
    if (IsCreated()) CloseWindow(gui::IdCancel);
}
