// Save As for the text files the windows write whole (CSV lists): the file dialog, the extension
// added to a bare name, the replace question (No asks for another name), and a write that leaves
// an existing file as it was when it fails.
#pragma once

#include <functional>
#include <string>

// folder: where the dialog opens, and afterwards where the file went. text is asked for once the
// name is chosen. False when the user cancelled or the file could not be written (said).
bool SaveTextFileAs(const std::string& title, const std::string& filter, const std::string& name,
                    const std::string& extension, std::string& folder, const std::function<std::string()>& text);
