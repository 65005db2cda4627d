// "Edit Contact": what goes into a contact cell (kind, number, normally open or closed, a wire or
// nothing). The dialog changes nothing in the program; the caller writes the cell after IdOk.
#pragma once

#include "gui/dialog.h"

#include <cstdint>

class ContactEdit : public gui::Dialog {
public:
    // Tabs in order: I Q M T C G H F D, wire, blank.
    static constexpr int kTabCount = 11;
    static constexpr int kTabWire = 9;
    static constexpr int kTabBlank = 10;

    // tab 0..10 as above; number 1..15 to preset, 0 = none; negated: "STR NOT" preset.
    ContactEdit(gui::Window* parent, int tab, int number, bool negated);

    // The tab of a kind letter (either case, '-' wire, ' ' blank); -1 for others.
    static int TabOfKind(char kind);

    // The choice, valid after Execute() returned gui::IdOk.
    // 'I' 'Q' 'M' 'T' 'C' 'G' 'H' 'F' 'D', '-' for a wire, ' ' for an empty cell.
    char Kind() const { return kind_; }
    // 1..15; 0 for D, wire and blank.
    int Number() const { return number_; }
    bool Negated() const { return negated_; }
    // The cell's two grid bytes: the kind letter (lower case when negated), the number as one
    // hexadecimal digit; 'D'/'d' with '-', "--" for a wire, two blanks for an empty cell.
    std::uint8_t KindByte() const;
    std::uint8_t NumberByte() const;

    void SetupWindow() override;
    void OnChange(int id) override;
    bool CanClose() override;

private:
    void Refresh();
    void CheckForm();

    int tab_;
    char kind_ = 'I';
    int number_;
    int highest_ = 0;
    bool negated_;
    bool tabChanged_ = false;
};
