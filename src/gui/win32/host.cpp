/*
 * Native Win32 versions of the host services: message boxes, beeps, open and save dialogs, opening
 * files or links in the shell, the program's folder, screen metrics and event pumping. Most of
 * them first ask Host::Get() whether the run is scripted. If it is, they take a prepared answer
 * from the host or record the call, and show no window. Dialogs and boxes are owned by the
 * program's active window.
 */
#include "gui/host.h"

#include "gui/application.h"
#include "gui/win32/impl.h"

#include <commdlg.h>
#include <shellapi.h>

#include <vector>

namespace gui {

namespace {
// The window a box or file dialog belongs to: the active one of this program.
HWND OwnerWindow() { return GetActiveWindow(); }
} // namespace

// The low four bits of flags pick the buttons and the next four the icon; in a scripted run the
// host answers a request built from text, caption and flags instead.
Answer MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    Host& host = Host::Get();
    if (host.Scripted()) return host.TakeAnswer({text, caption, flags, Answer::Ok});
    UINT type = 0;
    switch (flags & 0xF) {
    case MbOkCancel: type = MB_OKCANCEL; break;
    case MbYesNoCancel: type = MB_YESNOCANCEL; break;
    case MbYesNo: type = MB_YESNO; break;
    default: type = MB_OK; break;
    }
    switch (flags & 0xF0) {
    case MbIconError: type |= MB_ICONERROR; break;
    case MbIconQuestion: type |= MB_ICONQUESTION; break;
    case MbIconWarning: type |= MB_ICONWARNING; break;
    case MbIconInformation: type |= MB_ICONINFORMATION; break;
    default: break;
    }
    // The button Enter presses, by its place in the row.
    const Answer enter = DefaultAnswer(flags);
    // The default button is set by its place in the row: No is second in both yes/no rows and
    // Cancel is second after OK, so YesNoCancel with Cancel as default gets the third.
    if (enter == Answer::No || (enter == Answer::Cancel && (flags & 0xF) == MbOkCancel)) type |= MB_DEFBUTTON2;
    if (enter == Answer::Cancel && (flags & 0xF) == MbYesNoCancel) type |= MB_DEFBUTTON3;
    // MB_TASKMODAL keeps the box modal over this thread's windows even when no window is active;
    // IDOK and any other result come back as Ok.
    switch (MessageBoxW(OwnerWindow(), Wide(text).c_str(), Wide(caption).c_str(), type | MB_TASKMODAL)) {
    case IDYES: return Answer::Yes;
    case IDNO: return Answer::No;
    case IDCANCEL: return Answer::Cancel;
    default: return Answer::Ok;
    }
}

void Beep() {
    Host& host = Host::Get();
    // The count grows in both modes, so a scripted run can check how often the program beeped.
    ++host.beeps;
    if (!host.Scripted()) MessageBeep(MB_OK);
}

namespace {
// "Text|*.plc|Text|*.vdx;*.cmp|" -> "Text\0*.plc\0Text\0*.vdx;*.cmp\0\0"
std::wstring DialogFilter(const std::string& filter) {
    std::wstring out;
    for (wchar_t c : Wide(filter)) out += c == L'|' ? L'\0' : c;
    // A filter that already ends in '|' ends in a NUL here; one is added only when it does not,
    // then the list's closing NUL. An empty filter gives two NULs.
    if (out.empty() || out.back() != L'\0') out += L'\0';
    out += L'\0';
    return out;
}

std::optional<std::string> RunFileDialog(bool save, const std::string& title, const std::string& filter,
                                         const std::string& folder, const std::string& name) {
    std::vector<wchar_t> path(4096, L'\0');
    const std::wstring start = Wide(name);
    // The start name is cut short so that at least one NUL stays at the end of the 4096-character
    // buffer.
    std::copy(start.begin(), start.begin() + std::ptrdiff_t(std::min(start.size(), path.size() - 1)), path.begin());
    const std::wstring wtitle = Wide(title), wfilter = DialogFilter(filter), wfolder = Wide(folder);
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = OwnerWindow();
    ofn.lpstrFilter = wfilter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = path.data();
    ofn.nMaxFile = DWORD(path.size());
    ofn.lpstrTitle = wtitle.c_str();
    // An empty folder leaves the start folder to the dialog.
    ofn.lpstrInitialDir = wfolder.empty() ? nullptr : wfolder.c_str();
    // The program asks its own overwrite question.
    ofn.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_EXPLORER | (save ? OFN_PATHMUSTEXIST : OFN_FILEMUSTEXIST);
    const BOOL ok = save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
    // Cancel and dialog errors both give no path.
    if (!ok) return std::nullopt;
    return Utf8(path.data());
}
} // namespace

std::optional<std::string> OpenFileDialog(const std::string& title, const std::string& filter,
                                          const std::string& folder) {
    Host& host = Host::Get();
    if (host.Scripted()) return host.TakeFilePath({false, title, filter, folder, {}});
    return RunFileDialog(false, title, filter, folder, {});
}

std::optional<std::string> SaveFileDialog(const std::string& title, const std::string& filter,
                                          const std::string& folder, const std::string& name) {
    Host& host = Host::Get();
    if (host.Scripted()) return host.TakeFilePath({true, title, filter, folder, name});
    return RunFileDialog(true, title, filter, folder, name);
}

bool OpenWithDesktop(const std::string& fileOrUrl) {
    Host& host = Host::Get();
    if (host.Scripted()) {
        // In a scripted run the target is only recorded, and the result is whatever the host is
        // set to report.
        host.shellOpened.push_back(fileOrUrl);
        return host.shellSucceeds;
    }
    const std::wstring target = Wide(fileOrUrl);
    const bool url = fileOrUrl.find("://") != std::string::npos;
    // Anything containing "://" counts as a link and goes to the shell unchecked; anything else
    // must exist as a file or folder.
    if (!url && GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
    // Greater than 32 means the shell started something.
    return INT_PTR(ShellExecuteW(OwnerWindow(), L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL)) > 32;
}

std::string ExecutableFolder() {
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    // A result of MAX_PATH means the path was cut short, so it gives an empty string, as a failure
    // does.
    if (n == 0 || n >= MAX_PATH) return {};
    std::wstring folder(path, n);
    const std::size_t slash = folder.find_last_of(L"\\/");
    // Drops the file name together with its separator; a path with no separator is kept whole.
    if (slash != std::wstring::npos) folder.resize(slash);
    return Utf8(folder.c_str());
}

ScreenMetrics Screen() {
    Host& host = Host::Get();
    // A screen set on the host overrides the real one, scripted or not.
    if (host.screen) return *host.screen;
    ScreenMetrics m;
    m.width = GetSystemMetrics(SM_CXSCREEN);
    m.height = GetSystemMetrics(SM_CYSCREEN);
    HDC dc = GetDC(nullptr);
    m.logicalDpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    return m;
}

void ProcessEvents() {
    // Queued toolkit work runs first, then the scripted run's hook.
    Toolkit::RunQueued();
    Host& host = Host::Get();
    if (host.Scripted() && host.onProcessEvents) host.onProcessEvents();
}

} // namespace gui
