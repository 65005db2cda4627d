#include "gui/application.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace gui {

int RunApplication(int& argc, char** argv, const std::function<void()>& start,
                   const std::function<void()>& stop) {
    QApplication app(argc, argv);
    start();
    const int status = app.exec();
    stop();
    return status;
}

int RunWithoutWindows(int& argc, char** argv, const std::function<int()>& work) {
    qputenv("QT_QPA_PLATFORM", "offscreen");  // setenv is not on every system
    // A script reads our own messages on standard error, not the toolkit's remarks about the desktop.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    QApplication app(argc, argv);
    return work();
}

struct Toolkit::Impl {
    QApplication app;
    Impl(int& argc, char** argv) : app(argc, argv) {}
};

Toolkit::Toolkit(int& argc, char** argv) : impl_(std::make_unique<Impl>(argc, argv)) {}
Toolkit::~Toolkit() = default;
void Toolkit::RunQueued() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

} // namespace gui
