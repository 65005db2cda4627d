/*
 * Starts the program: prints the usage for "--help" or "-h", stops with an error when the resource
 * library fails to load, hands a PDF print call to its own entry point, and otherwise runs the GUI
 * loop with one callback that creates MyApp and its main window and one that destroys it.
 */
#include "app/my_app.h"
#include "gui/application.h"
#include "gui/resource_library.h"
#include "print/ui/pdf_export.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("Usage:\n  kelmora\n      Starts the program.\n%s", PrintPdfUsage());
            return 0;
        }
    // The texts, menus and dialogs come from the resource library; without it nothing can be shown.
    std::string error;
    if (!gui::LoadResourceLibrary(error)) {
        std::fprintf(stderr, "kelmora: %s\n", error.c_str());
        return 1;
    }
    if (IsPrintPdfCall(argc, argv)) return PrintPdfMain(argc, argv);
    std::unique_ptr<MyApp> app;
    return gui::RunApplication(
        argc, argv,
        [&app] {
            app = std::make_unique<MyApp>();
            app->InitMainWindow();
        },
        [&app] { app.reset(); });
}
