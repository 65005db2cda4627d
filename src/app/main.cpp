#include "app/my_app.h"
#include "gui/application.h"
#include "gui/resource_library.h"

#include <cstdio>
#include <memory>
#include <string>

int main(int argc, char** argv) {
    // The texts, menus and dialogs come from the resource library; without it nothing can be shown.
    std::string error;
    if (!gui::LoadResourceLibrary(error)) {
        std::fprintf(stderr, "kelmora: %s\n", error.c_str());
        return 1;
    }
    std::unique_ptr<MyApp> app;
    return gui::RunApplication(
        argc, argv,
        [&app] {
            app = std::make_unique<MyApp>();
            app->InitMainWindow();
        },
        [&app] { app.reset(); });
}
