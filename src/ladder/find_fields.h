// The search state that the find and replace dialogs share with the ladder window, and the check
// of a contact/coil field of the replace dialog.
#pragma once

#include "ladder/ladder_edit.h"

#include <string>

// Kept for the whole run; starts empty.
struct LadderSearch {
    static constexpr int kDown = 0, kUp = 1, kFromStart = 2;

    std::string contactText; // kind and number, a kind alone, or two blanks for empty cells
    std::string symbolText;  // at most 12 characters
    bool bySymbol = false;
    int direction = kDown; // kDown, kUp, or kFromStart (replace only)
    std::string newText;   // the replacing kind and number; two blanks for an empty cell
    bool replaceAll = false;

    // The requests as the ladder window runs them.
    FindRequest Find() const;
    ReplaceRequest Replace() const;
};

LadderSearch& TheLadderSearch();

enum class FieldError { None = 0, Format = 1, Range = 2 };

struct FieldCheck {
    FieldError error = FieldError::None;
    std::string text; // the field as it is to be shown (shortened or completed)
    char lowest = 0;  // the kind's number range, for the range error
    char highest = 0;
};

// Checks a contact/coil field: an empty field passes; a leading blank is dropped from two
// characters; blanks become empty, '-' becomes "--", 'D'/'d' become "D-"/"d-"; a kind letter
// needs a number of its range (upper case 'A'..'F' for M).
FieldCheck CheckContactField(const std::string& text);

// The error message of a failed check: string 6011 or 6012 filled with the field's text (and the
// range for 6012).
std::string FieldErrorText(const FieldCheck& check);
