/*
 * Checks typed text against an edit-box picture, one comma-separated alternative after another.
 * Matcher::Process calls ScanAlternative on each alternative from the start of the text and keeps
 * the first one that ran out of text as a fallback. MatchPicture turns the scan into a
 * PictureResult, rejects text longer than the alternative that matched, and with autoFill appends
 * the literals the picture needs next, then scans again. The matcher writes into the caller's
 * text, which is why PictureIsComplete works on a copy.
 */
#include "params/picture_validator.h"

#include <cctype>
#include <cstddef>

namespace {

// Results of one alternative; Ambiguous is a complete match while an earlier alternative
// could still have grown, which counts as complete for the caller.
enum class Scan { Complete, Ambiguous, Incomplete, Error };

// The characters where an automatic fill stops.
bool IsSpecial(char c) { return c == '#' || c == ','; }

struct Matcher {
    std::string_view picture;
    std::string& text;
    std::size_t pictureAt = 0; // where the chosen (or first incomplete) alternative stopped
    std::size_t textAt = 0;    // characters of the text taken

    // Runs one alternative starting at `start`, consuming text from textAt.
    Scan ScanAlternative(std::size_t start, std::size_t& stop) {
        // The alternative ends at the next comma or at the end of the picture.
        std::size_t p = start;
        while (p < picture.size() && picture[p] != ',') {
            // The text ran out first; stop marks the picture position that needs more. Picture
            // "#-#" with text "3" stops at 1.
            if (textAt >= text.size()) {
                stop = p;
                return Scan::Incomplete;
            }
            char c = text[textAt];
            if (picture[p] == '#') {
                if (!std::isdigit(static_cast<unsigned char>(c))) {
                    stop = p;
                    return Scan::Error;
                }
            } else if (std::toupper(static_cast<unsigned char>(picture[p])) !=
                       std::toupper(static_cast<unsigned char>(c))) {
                if (c != ' ') {
                    stop = p;
                    return Scan::Error;
                }
                // A blank is replaced in place by the literal, with the picture's own case; the
                // letter comparison above ignores case.
                text[textAt] = picture[p];
            }
            ++p;
            ++textAt;
        }
        // Complete means every picture character matched; MatchPicture still rejects text beyond
        // textAt.
        stop = p;
        return Scan::Complete;
    }

    // With picture "#-#,#" and text "5", the first alternative ends Incomplete with textAt 1 and
    // the second takes "5" completely, so the result is Ambiguous, which the caller treats as
    // complete.
    Scan Process() {
        bool incomplete = false;
        std::size_t incompletePicture = 0, incompleteText = 0;
        std::size_t start = 0;
        for (;;) {
            // Each alternative is matched from the start of the text.
            textAt = 0;
            std::size_t stop = start;
            Scan result = ScanAlternative(start, stop);
            // A complete alternative must reach at least as far as an earlier incomplete one.
            if (result == Scan::Complete && incomplete && textAt < incompleteText)
                result = Scan::Incomplete;
            if (result == Scan::Complete) {
                pictureAt = stop;
                return incomplete ? Scan::Ambiguous : Scan::Complete;
            }
            // Only the first incomplete alternative is kept; the automatic fill continues from it.
            if (result == Scan::Incomplete && !incomplete) {
                incomplete = true;
                incompletePicture = stop;
                incompleteText = textAt;
            }
            std::size_t comma = picture.find(',', start);
            if (comma == std::string_view::npos) {
                // The first incomplete alternative's positions are restored so the fill continues
                // where it stopped.
                if (incomplete) {
                    pictureAt = incompletePicture;
                    textAt = incompleteText;
                    return Scan::Incomplete;
                }
                return Scan::Error;
            }
            start = comma + 1;
        }
    }
};

} // namespace

// An empty picture accepts any text; empty text is reported before any scan.
PictureResult MatchPicture(std::string_view picture, std::string& text, bool autoFill) {
    if (picture.empty()) return PictureResult::Complete;
    if (text.empty()) return PictureResult::Empty;
    Matcher matcher{picture, text};
    Scan result = matcher.Process();
    // Text longer than the matched alternative is an error. With picture "#,##" and text "12" the
    // first alternative takes only "1", so this is an error; longer forms must come first.
    if (result != Scan::Error && matcher.textAt < text.size()) result = Scan::Error;
    if (result == Scan::Incomplete && autoFill) {
        bool filled = false;
        // Literals are appended up to the next '#', ',' or end of picture: picture "#-#" with text
        // "3" becomes "3-" and stops at the second '#'.
        while (matcher.pictureAt < picture.size() && !IsSpecial(picture[matcher.pictureAt])) {
            text.push_back(picture[matcher.pictureAt++]);
            filled = true;
        }
        if (filled) {
            // Scanned again so the result describes the filled text.
            result = matcher.Process();
            if (result != Scan::Error && matcher.textAt < text.size()) result = Scan::Error;
        }
    }
    switch (result) {
    case Scan::Complete:
    case Scan::Ambiguous: return PictureResult::Complete;
    case Scan::Incomplete: return PictureResult::Incomplete;
    case Scan::Error: break;
    }
    return PictureResult::Error;
}

bool PictureAcceptsInput(std::string_view picture, std::string& text) {
    return MatchPicture(picture, text, true) != PictureResult::Error;
}

// The copy lets MatchPicture replace blanks without touching the caller's text.
bool PictureIsComplete(std::string_view picture, std::string_view text) {
    std::string copy(text);
    PictureResult result = MatchPicture(picture, copy, false);
    return result == PictureResult::Complete || result == PictureResult::Empty;
}
