// The recent-file lists kept beside the program: four names and their folders, most recent first,
// in two text files of four lines each.
#pragma once

#include <array>
#include <string>

constexpr int kRecentEntries = 4;
// Whole names and folders: a cut entry would name a file that is not there. The caps only bound
// what a damaged list file can make us read (a folder entry's name holds 255 characters).
constexpr std::size_t kRecentNameLength = 255;
constexpr std::size_t kRecentFolderLength = 4095;
constexpr char kRecentNamesFile[] = "lastfile.cpu";
constexpr char kRecentFoldersFile[] = "lastfile.dir";

struct RecentFiles {
    // Entry 0 is the most recent. An empty name marks a free entry; free entries come last.
    std::array<std::string, kRecentEntries> names;
    std::array<std::string, kRecentEntries> folders;

    // The entry of a file just written goes to the front (names and folders compared exactly).
    void Remember(const std::string& name, const std::string& folder);
    // Entries that hold a name.
    int Count() const;
    // Full path of entry k (0-based): folder, the path separator, name.
    std::string PathOf(int k) const;
};

// Reads both lists from the folder. When the names file is missing (or cannot be read) both files
// are created with four empty lines and the lists are empty; a missing folders file gives empty
// folders. Entries without a name are dropped so that the named ones stand first, in order.
RecentFiles LoadRecentFiles(const std::string& programFolder);

// Writes both files (CR LF lines, four each). false when either could not be written.
bool SaveRecentFiles(const RecentFiles& recent, const std::string& programFolder);

// A menu item's text from one of the item patterns ("&%d. %s%c%s": number, folder, separator,
// name).
std::string RecentItemText(const std::string& pattern, int number, const std::string& folder,
                           const std::string& name);

// folder + separator + name, with the platform's separator.
std::string JoinPath(const std::string& folder, const std::string& name);
char PathSeparator();
