/*
 * Holds one process-wide lookup function and turns the text it returns into a string, empty when
 * no lookup is set or it returns null.
 */
#include "model/res_text.h"

namespace {
TextLookup g_lookup = nullptr;
}

void SetTextLookup(TextLookup lookup) { g_lookup = lookup; }

std::string ResText(int id) {
    if (!g_lookup) return {};
    const char* text = g_lookup(id);
    return text ? std::string(text) : std::string();
}

std::string LoadString(int id, std::size_t size) {
    std::string text = ResText(id);
    // A size of 0 gives empty; otherwise at most size - 1 characters are kept, 79 by default.
    if (size == 0) return {};
    if (text.size() > size - 1) text.resize(size - 1);
    return text;
}
