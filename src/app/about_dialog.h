// "About": the program's name and version, OK, and a button that opens the maker's web page.
#pragma once

#include "gui/dialog.h"

constexpr int kAboutTemplate = 22;

class AboutDialog : public gui::Dialog {
public:
    explicit AboutDialog(gui::Window* parent) : gui::Dialog(parent, kAboutTemplate) {}
    void OnCommand(int id) override;
};
