/*
 * Keeps up to four recently used files in two parallel text files beside the program, one of names
 * and one of folders, with line k of each forming entry k. Loading reads both, caps each line's
 * length and packs named entries to the front; Remember reorders the lists in memory, and
 * SaveRecentFiles writes both back as four CR LF lines each.
 */
#include "model/recent_files.h"

#include "model/text_stream.h"

#include <cstdio>
#include <vector>

namespace {

std::string ListPath(const std::string& folder, const char* file) { return JoinPath(folder, file); }

// Four lines of at most `capacity` characters; CR dropped, missing lines empty.
std::array<std::string, kRecentEntries> ReadLines(const std::string& bytes, std::size_t capacity) {
    std::array<std::string, kRecentEntries> lines;
    int k = 0;
    std::string current;
    bool any = false;
    for (char c : bytes) {
        if (k == kRecentEntries) break;
        if (c == '\x1A') break;
        if (c == '\r') continue;
        if (c == '\n') {
            lines[k++] = current;
            current.clear();
            any = false;
            continue;
        }
        if (current.size() < capacity) current += c;
        any = true;
    }
    if (k < kRecentEntries && any) lines[k] = current;
    return lines;
}

std::string FourLines(const std::array<std::string, kRecentEntries>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\r\n";
    return out;
}

} // namespace

char PathSeparator() {
#ifdef _WIN32
    return '\\';
#else
    return '/';
#endif
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == PathSeparator()) return folder + name;
    return folder + PathSeparator() + name;
}

void RecentFiles::Remember(const std::string& name, const std::string& folder) {
    int found = -1;
    for (int k = 0; k < kRecentEntries; ++k)
        if (!names[k].empty() && names[k] == name && folders[k] == folder) {
            found = k;
            break;
        }
    // Not found: every entry moves down and the last one drops out.
    const int last = found < 0 ? kRecentEntries - 1 : found;
    for (int k = last; k > 0; --k) {
        names[k] = names[k - 1];
        folders[k] = folders[k - 1];
    }
    names[0] = name;
    folders[0] = folder;
}

int RecentFiles::Count() const {
    int n = 0;
    for (const std::string& name : names)
        if (!name.empty()) ++n;
    return n;
}

std::string RecentFiles::PathOf(int k) const { return JoinPath(folders[k], names[k]); }

RecentFiles LoadRecentFiles(const std::string& programFolder) {
    RecentFiles recent;
    std::string namesBytes;
    // Without a readable names file both files are written fresh with four empty lines each.
    if (!ReadFileBytes(ListPath(programFolder, kRecentNamesFile), namesBytes, 64 * 1024)) {
        SaveRecentFiles(recent, programFolder);
        return recent;
    }
    std::string folderBytes;
    // A failed read leaves folderBytes empty, so every folder reads as empty.
    ReadFileBytes(ListPath(programFolder, kRecentFoldersFile), folderBytes, 64 * 1024);
    const auto names = ReadLines(namesBytes, kRecentNameLength);
    const auto folders = ReadLines(folderBytes, kRecentFolderLength);
    // A hand-edited file may leave gaps; the menu numbers the named entries without them.
    int to = 0;
    for (int k = 0; k < kRecentEntries; ++k) {
        if (names[k].empty()) continue;
        recent.names[to] = names[k];
        recent.folders[to] = folders[k];
        ++to;
    }
    return recent;
}

bool SaveRecentFiles(const RecentFiles& recent, const std::string& programFolder) {
    const bool a = WriteFileReplacing(ListPath(programFolder, kRecentNamesFile), FourLines(recent.names));
    const bool b = WriteFileReplacing(ListPath(programFolder, kRecentFoldersFile), FourLines(recent.folders));
    return a && b;
}

std::string RecentItemText(const std::string& pattern, int number, const std::string& folder,
                           const std::string& name) {
    // The 32 spare characters take the formatted number and the separator; snprintf cuts anything
    // longer.
    std::vector<char> buffer(pattern.size() + folder.size() + name.size() + 32);
    std::snprintf(buffer.data(), buffer.size(), pattern.c_str(), number, folder.c_str(), PathSeparator(),
                  name.c_str());
    return buffer.data();
}
