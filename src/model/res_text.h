// Texts of the resource library by number. The program points the lookup at the loaded library;
// the tools without windows point it at the linked tables.
#pragma once

#include <cstddef>
#include <string>

using TextLookup = const char* (*)(int id);

void SetTextLookup(TextLookup lookup);

// The whole text; empty when the number is unknown or no library is attached.
std::string ResText(int id);

// As the program's fixed buffers hold it: at most size - 1 characters.
std::string LoadString(int id, std::size_t size = 80);
