/*
 * Finds the next row of the parameter list that matches a query, either a code such as "3-00"
 * compared by number against each row's code text, or words that must all appear in the row's
 * name. Case and blanks do not matter, and the search starts after a given row and wraps around.
 */
#include "params/parameter_find.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <vector>

namespace {

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// "3-00", " 3-0", "03-00": group and index; false for anything else.
bool ParseCode(const std::string& text, int& group, int& index) {
    // Every blank is removed, so " 3-0" and "3 - 00" both read as 3-0. One or two digits must sit
    // on each side of a single dash. The numbers are not checked against the catalogue.
    std::string t = text;
    t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
    const std::size_t dash = t.find('-');
    if (dash == std::string::npos || dash == 0 || dash > 2 || t.size() - dash - 1 < 1 ||
        t.size() - dash - 1 > 2)
        return false;
    for (std::size_t i = 0; i < t.size(); ++i)
        if (i != dash && !std::isdigit(static_cast<unsigned char>(t[i]))) return false;
    group = std::stoi(t.substr(0, dash));
    index = std::stoi(t.substr(dash + 1));
    return true;
}

} // namespace

int FindListRow(const ListTexts& texts, int count, const std::string& query, int after) {
    // Counts above kListRows are cut to it; a count of zero or less finds nothing.
    count = std::min(count, kListRows);
    if (count <= 0) return -1;
    int group = 0, index = 0;
    // A query that parses as a code is matched only by number, so "3-1" finds the row showing "
    // 3-01".
    const bool byCode = ParseCode(query, group, index);
    std::vector<std::string> words;
    if (!byCode) {
        std::istringstream in(Lower(query));
        for (std::string w; in >> w;) words.push_back(w);
        if (words.empty()) return -1;
    }
    auto matches = [&](int row) {
        if (byCode) {
            int g = 0, i = 0;
            return ParseCode(texts.code[row], g, i) && g == group && i == index;
        }
        const std::string name = Lower(texts.name[row]);
        for (const std::string& w : words)
            if (name.find(w) == std::string::npos) return false;
        return true;
    };
    for (int k = 1; k <= count; ++k) {
        // The double modulo keeps a negative after in range, so an after of -1 starts at row 0.
        // The row after itself is tried last, which lets a search that has run past its only match
        // come back to it.
        const int row = ((after + k) % count + count) % count;
        if (matches(row)) return row;
    }
    return -1;
}
