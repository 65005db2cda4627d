/*
 * Lets the user pick a contact cell's kind by tab, its number from a combo box or as a typed
 * hexadecimal digit, and its normal or negated form, and encodes the choice as the cell's two grid
 * bytes. Refresh rebuilds the fields from tab_ when the dialog opens and on every tab switch.
 * OnChange follows the form buttons, the tabs and the number list. CanClose checks the typed
 * number against highest_, the top number of the current kind, and keeps the dialog open while
 * that check fails.
 */
#include "ladder/ui/contact_edit.h"

#include "gui/host.h"
#include "gui/pictures.h"
#include "ladder/block_fields.h"
#include "model/res_text.h"
#include "res/string_ids.h"

#include <cstdio>
#include <string>

namespace {

constexpr int kTabs = 101;
constexpr int kStr = 102;
constexpr int kStrNot = 103;
constexpr int kNumber = 105;
constexpr int kKindLetter = 106;
constexpr int kRangeText = 107;
constexpr int kStrPicture = 109;
constexpr int kStrNotPicture = 110;

// Indexed by tab; TabOfKind searches this table, so the order must match the tab order in the
// header.
constexpr char kTabKinds[ContactEdit::kTabCount] = {'I', 'Q', 'M', 'T', 'C', 'G',
                                                    'H', 'F', 'D', '-', ' '};

// Picks the resource text that shows a kind's number range; T and F share one text, and C, G, H
// and any other kind fall to the default.
int RangeTextId(char kind) {
    switch (kind) {
    case 'I':
        return res::kStrRange1To7;
    case 'Q':
        return res::kStrRange1To2;
    case 'M':
        return res::kStrRange1ToF;
    case 'T':
    case 'F':
        return res::kStrRange1To8;
    default:
        return res::kStrRange1To4;
    }
}

// Only the low four bits are formatted, so 10 gives "A" and 17 gives "1".
std::string HexDigit(int n) {
    char b[16];
    std::snprintf(b, sizeof b, "%1X", n & 0x0F);
    return b;
}

} // namespace

ContactEdit::ContactEdit(gui::Window* parent, int tab, int number, bool negated)
    : gui::Dialog(parent, 30), tab_(tab >= 0 && tab < kTabCount ? tab : 0), number_(number),
      negated_(negated) {}

int ContactEdit::TabOfKind(char kind) {
    // Negated contacts are stored as lower-case letters, so 'm' finds the same tab as 'M'.
    if (kind >= 'a' && kind <= 'z') kind = static_cast<char>(kind - 'a' + 'A');
    for (int t = 0; t < kTabCount; ++t)
        if (kTabKinds[t] == kind) return t;
    return -1;
}

std::uint8_t ContactEdit::KindByte() const {
    if (kind_ == '-' || kind_ == ' ') return static_cast<std::uint8_t>(kind_);
    // Negation is encoded by the letter's case: a negated 'M' gives 'm' and a negated 'D' gives
    // 'd'. A wire or a blank has no negated form.
    return static_cast<std::uint8_t>(negated_ ? kind_ - 'A' + 'a' : kind_);
}

std::uint8_t ContactEdit::NumberByte() const {
    if (kind_ == ' ') return kBlank;
    if (kind_ == '-' || kind_ == 'D') return '-';
    return ElementNumberByte(number_);
}

void ContactEdit::SetupWindow() {
    SetPicture(kStrPicture, gui::Picture("STR"));
    SetPicture(kStrNotPicture, gui::Picture("STRNOT"));
    TabSelect(kTabs, tab_);
    Refresh();
    SetFocus(kNumber);
}

void ContactEdit::Refresh() {
    bool formEnabled = true, numberEnabled = true;
    CheckForm();
    ComboClear(kNumber);
    SetText(kNumber, "");
    SetText(kKindLetter, "");
    SetText(kRangeText, "");
    kind_ = kTabKinds[tab_];
    SetText(kKindLetter, std::string(1, kind_));
    // tabChanged_ is true only while OnChange handles a tab switch, so the first Refresh keeps the
    // preset number and a switch starts again at 1.
    if (tabChanged_) number_ = 1;
    highest_ = 0;
    // Wire and blank have no form and no number, and D has no number. highest_ stays 0 for all
    // three, and CanClose uses that to skip the number check.
    if (kind_ == '-' || kind_ == ' ') {
        number_ = 0;
        formEnabled = numberEnabled = false;
    } else if (kind_ == 'D') {
        number_ = 0;
        numberEnabled = false;
    } else {
        highest_ = HighestNumberOf(kind_);
        for (int n = 1; n <= highest_; ++n)
            ComboAdd(kNumber, HexDigit(n));
        SetText(kRangeText, LoadString(RangeTextId(kind_)));
    }
    if (number_ > 0) {
        // A preset above highest_ selects nothing in the list but still appears as text, so
        // CanClose rejects it.
        if (number_ <= highest_) ComboSelect(kNumber, number_ - 1);
        SetText(kNumber, HexDigit(number_ & 0x0F));
    } else {
        SetText(kNumber, "");
    }
    Enable(kStr, formEnabled);
    Enable(kStrNot, formEnabled);
    Enable(kNumber, numberEnabled);
}

void ContactEdit::CheckForm() {
    SetCheck(kStr, !negated_);
    SetCheck(kStrNot, negated_);
}

void ContactEdit::OnChange(int id) {
    switch (id) {
    case kStr:
        negated_ = false;
        CheckForm();
        break;
    case kStrNot:
        negated_ = true;
        CheckForm();
        break;
    case kTabs:
        tab_ = TabSelection(kTabs);
        if (tab_ < 0 || tab_ >= kTabCount) tab_ = 0;
        tabChanged_ = true;
        Refresh();
        tabChanged_ = false;
        break;
    case kNumber:
        // The selection is taken only when the edit text equals the selected item; otherwise the
        // typed text is left for CanClose to read.
        if (const int sel = ComboSelection(kNumber);
            sel >= 0 && GetText(kNumber) == ComboItem(kNumber, sel))
            number_ = sel + 1;
        break;
    default:
        break;
    }
}

bool ContactEdit::CanClose() {
    if (highest_ == 0) return true; // D, wire and blank need no number
    const int n = NumberFromText(GetText(kNumber), highest_);
    // NumberFromText returns 0 for text it rejects, so 0 means "not a number in 1..highest_".
    if (n == 0) {
        gui::Beep();
        gui::MessageBox(LoadString(res::kStrContactNumberOverRange),
                        LoadString(res::kStrErrorMessage), gui::MbOk | gui::MbIconInformation);
        SetFocus(kNumber);
        return false;
    }
    number_ = n;
    return true;
}
