/*
 * Provides the program's message boxes, beep, file dialogs, desktop opening, screen metrics and
 * event pumping on top of Qt. When the host is scripted, each call records its request on Host, or
 * takes a prepared answer from it, and shows no user interface. Screen prefers the size stored on
 * the host over the real screen.
 */
#include "gui/host.h"

#include "gui/dialog.h"
#include "gui/qt/impl.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QScreen>
#include <QUrl>

namespace gui {

// The low four bits of flags choose the buttons and the next four choose the icon. Unknown values
// give a plain OK box.
Answer MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    Host& host = Host::Get();
    // A scripted host supplies the answer and nothing is shown.
    if (host.Scripted()) return host.TakeAnswer({text, caption, flags, Answer::Ok});
    QMessageBox box;
    box.setWindowTitle(ToQ(caption));
    box.setText(ToQ(text));
    switch (flags & 0xF0) {
    case MbIconError: box.setIcon(QMessageBox::Critical); break;
    case MbIconQuestion: box.setIcon(QMessageBox::Question); break;
    case MbIconWarning: box.setIcon(QMessageBox::Warning); break;
    case MbIconInformation: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    switch (flags & 0xF) {
    case MbOkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MbYesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case MbYesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
    }
    switch (DefaultAnswer(flags)) {
    case Answer::Yes: box.setDefaultButton(QMessageBox::Yes); break;
    case Answer::No: box.setDefaultButton(QMessageBox::No); break;
    case Answer::Cancel: box.setDefaultButton(QMessageBox::Cancel); break;
    case Answer::Ok: box.setDefaultButton(QMessageBox::Ok); break;
    }
    switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Cancel: return Answer::Cancel;
    // Any other result means Ok for Ok and OkCancel boxes, and Cancel for the others.
    default: return (flags & 0xF) == MbOk ? Answer::Ok : ((flags & 0xF) == MbOkCancel ? Answer::Ok : Answer::Cancel);
    }
}

void Beep() {
    Host& host = Host::Get();
    // Beeps are counted whether or not the host is scripted; only an unscripted host makes a
    // sound.
    ++host.beeps;
    if (!host.Scripted()) QApplication::beep();
}

namespace {
// "Text|*.plc|Text|*.vdx;*.cmp|" -> "Text (*.plc);;Text (*.vdx *.cmp)"
QString ToolkitFilter(const std::string& filter) {
    // Reads the parts as text and pattern pairs. The empty part after a trailing '|' has no
    // partner, so the loop ignores it. A pair with an empty text is skipped.
    QStringList parts = ToQ(filter).split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) continue;
        QString pattern = parts[i + 1];
        // Qt separates patterns with spaces, not semicolons.
        pattern.replace(';', ' ');
        QString text = parts[i];
        // The toolkit reads the patterns from the last parentheses of the text; the stored texts
        // usually carry them already ("Ladder File (*.plc)").
        if (text.endsWith(')') && text.contains('(')) {
            text.replace(';', ' ');
            out << text;
        } else {
            out << text + " (" + pattern + ")";
        }
    }
    return out.join(";;");
}
} // namespace

std::optional<std::string> OpenFileDialog(const std::string& title, const std::string& filter,
                                          const std::string& folder) {
    Host& host = Host::Get();
    // The scripted host answers with a path, or with nothing for a cancelled dialog.
    if (host.Scripted()) return host.TakeFilePath({false, title, filter, folder, {}});
    QString path = QFileDialog::getOpenFileName(nullptr, ToQ(title), ToQ(folder), ToolkitFilter(filter));
    // An empty path means the user cancelled.
    if (path.isEmpty()) return std::nullopt;
    return FromQ(path);
}

std::optional<std::string> SaveFileDialog(const std::string& title, const std::string& filter,
                                          const std::string& folder, const std::string& name) {
    Host& host = Host::Get();
    if (host.Scripted()) return host.TakeFilePath({true, title, filter, folder, name});
    // The dialog starts at folder/name, or at just name when no folder is given.
    QString start = ToQ(folder.empty() ? name : folder + "/" + name);
    // The program asks its own overwrite question.
    QString path = QFileDialog::getSaveFileName(nullptr, ToQ(title), start, ToolkitFilter(filter),
                                                nullptr, QFileDialog::DontConfirmOverwrite);
    if (path.isEmpty()) return std::nullopt;
    return FromQ(path);
}

bool OpenWithDesktop(const std::string& fileOrUrl) {
    Host& host = Host::Get();
    if (host.Scripted()) {
        host.shellOpened.push_back(fileOrUrl);
        return host.shellSucceeds;
    }
    // fromUserInput turns a plain path into a file URL. A local file that does not exist fails
    // without reaching the desktop.
    QUrl url = QUrl::fromUserInput(ToQ(fileOrUrl));
    if (url.isLocalFile() && !QFile::exists(url.toLocalFile())) return false;
    return QDesktopServices::openUrl(url);
}

std::string ExecutableFolder() { return FromQ(QCoreApplication::applicationDirPath()); }

// A screen stored on the host overrides the real one. Without a primary screen, the ScreenMetrics
// defaults are returned.
ScreenMetrics Screen() {
    Host& host = Host::Get();
    if (host.screen) return *host.screen;
    ScreenMetrics m;
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        m.width = s->geometry().width();
        m.height = s->geometry().height();
        // The DPI is rounded to the nearest whole number, e.g. 95.7 gives 96.
        m.logicalDpi = int(s->logicalDotsPerInch() + 0.5);
    }
    return m;
}

void ProcessEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    Host& host = Host::Get();
    // The scripted hook runs after the pending Qt events are handled.
    if (host.Scripted() && host.onProcessEvents) host.onProcessEvents();
}

} // namespace gui
