/*
 * Builds the one QApplication, then runs start, the event loop and stop in that order, and returns
 * the loop's status.
 */
#include "gui/application.h"

#include <QApplication>

namespace gui {

int RunApplication(int& argc, char** argv, const std::function<void()>& start,
                   const std::function<void()>& stop) {
    QApplication app(argc, argv);
    start();
    const int status = app.exec();
    stop();
    return status;
}

} // namespace gui
