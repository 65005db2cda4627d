// Input pictures of the parameter edit boxes: "#" takes one digit, "," separates alternatives,
// every other character stands for itself. Alternatives are tried in order and the first one
// that takes the whole text wins, so pictures list their longer forms first.
#pragma once

#include <string>
#include <string_view>

enum class PictureResult {
    Empty,      // nothing typed yet
    Complete,   // the text is a whole entry of the picture
    Incomplete, // the text is the start of an entry
    Error,      // the text can never become an entry
};

// Checks the whole text against the picture. With autoFill, literal characters that must come
// next are appended to the text; a blank typed where a literal belongs is replaced by it.
PictureResult MatchPicture(std::string_view picture, std::string& text, bool autoFill);

// What an edit box asks on every change: may the text stand (it may grow into an entry)?
// Applies the automatic fill to the text.
bool PictureAcceptsInput(std::string_view picture, std::string& text);

// What the edit box asks when its dialog closes: is the text a whole entry (or empty)?
bool PictureIsComplete(std::string_view picture, std::string_view text);
