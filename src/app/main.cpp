#include "app/my_app.h"
#include "gui/resource_library.h"

#include <QApplication>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    // The texts, menus and dialogs come from the resource library; without it nothing can be shown.
    std::string error;
    if (!gui::LoadResourceLibrary(error)) {
        std::fprintf(stderr, "kelmora: %s\n", error.c_str());
        return 1;
    }
    QApplication qt(argc, argv);
    MyApp app;
    app.InitMainWindow();
    return qt.exec();
}
