/*
 * Builds the ladder window's find and replace requests from one search state kept for the whole
 * run, and checks a typed contact/coil field of the replace dialog. FieldErrorText turns the
 * result of CheckContactField into the message shown for a failed check.
 */
#include "ladder/find_fields.h"

#include "ladder/block_fields.h"
#include "model/res_text.h"
#include "res/string_ids.h"

#include <cstdio>

FindRequest LadderSearch::Find() const {
    FindRequest r;
    r.symbol = bySymbol;
    r.text = bySymbol ? symbolText : contactText;
    // Only kUp searches backward; kFromStart searches forward.
    r.backward = direction == kUp;
    return r;
}

ReplaceRequest LadderSearch::Replace() const {
    ReplaceRequest r;
    r.text = contactText;
    // A replacing text shorter than two characters leaves the request's new kind and number at
    // their defaults.
    if (newText.size() >= 2) {
        r.newKind = static_cast<std::uint8_t>(newText[0]);
        r.newNumber = static_cast<std::uint8_t>(newText[1]);
    }
    r.direction = direction == kUp          ? ReplaceDirection::Up
                  : direction == kFromStart ? ReplaceDirection::FromStart
                                            : ReplaceDirection::Down;
    r.all = replaceAll;
    return r;
}

LadderSearch& TheLadderSearch() {
    // Created on first use; the dialogs and the window share this one instance.
    static LadderSearch search;
    return search;
}

namespace {

bool IsKindLetter(char c) {
    switch (c) {
    case 'I':
    case 'Q':
    case 'M':
    case 'T':
    case 'C':
    case 'G':
    case 'H':
    case 'F':
    case 'i':
    case 'q':
    case 'm':
    case 't':
    case 'c':
    case 'g':
    case 'h':
    case 'f':
        return true;
    default:
        return false;
    }
}

char HighestCharacter(int highest) {
    // Gives the range's last digit as shown: 7 gives '7' and 15 gives 'F'.
    return static_cast<char>(highest < 10 ? '0' + highest : 'A' + highest - 10);
}

} // namespace

FieldCheck CheckContactField(const std::string& text) {
    FieldCheck check;
    check.text = text;
    if (text.empty()) return check;
    // Dropping the blank turns two blanks into " ", which is then cleared.
    if (text.size() == 2 && text[0] == ' ') check.text = text.substr(1);
    std::string& t = check.text;
    const char first = t[0];
    if (t == " ") {
        t.clear();
    } else if (first == '-') {
        t = "--";
    } else if (first == 'D' || first == 'd') {
        t = std::string(1, first) + "-";
    } else if (IsKindLetter(first)) {
        const int highest = HighestNumberOf(first);
        check.lowest = '1';
        check.highest = HighestCharacter(highest);
        // The number is one upper-case hex digit, as the grid stores it.
        const bool inRange = t.size() == 2 &&
                             ((t[1] >= '1' && t[1] <= '9') || (t[1] >= 'A' && t[1] <= 'F')) &&
                             ContactNumberAllowed(first, t[1]);
        if (!inRange) check.error = FieldError::Range;
    } else {
        check.error = FieldError::Format;
    }
    return check;
}

std::string FieldErrorText(const FieldCheck& check) {
    char buffer[256];
    // Long texts are cut at the 256-character buffer; the range message also gets the lowest and
    // highest characters.
    if (check.error == FieldError::Range)
        std::snprintf(buffer, sizeof buffer, LoadString(res::kStrInputRangeError).c_str(),
                      check.text.c_str(), check.lowest, check.highest);
    else
        std::snprintf(buffer, sizeof buffer, LoadString(res::kStrInputDataError).c_str(),
                      check.text.c_str());
    return buffer;
}
