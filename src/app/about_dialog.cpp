#include "app/about_dialog.h"

#include "gui/host.h"
#include "model/res_text.h"

namespace {
constexpr int kMakerAddress = 8001;
}

void AboutDialog::OnCommand(int id) {
    if (id == gui::IdOk || id == gui::IdCancel) {
        gui::Dialog::OnCommand(id);
        return;
    }
    // The web button: the desktop's browser opens the maker's page.
    gui::OpenWithDesktop(LoadString(kMakerAddress));
}
