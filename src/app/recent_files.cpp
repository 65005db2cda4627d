/*
 * Rebuilds the File menu's recent-file items from a RecentFiles record. Each public function first
 * removes whatever items are there, then inserts one item per named entry before Exit. The two
 * functions differ only in the text pattern they use.
 */
#include "app/recent_files.h"

#include "app/command_table.h"
#include "gui/frame.h"
#include "model/res_text.h"
#include "res/string_ids.h"

namespace {

void RemoveRecentItems(gui::FrameWindow& frame) {
    // Every id from the first recent item through the separator is removed if present, so a
    // rebuild never leaves duplicates behind.
    for (int id = cmd::FirstRecent; id <= cmd::RecentSeparator; ++id)
        if (frame.HasMenuItem(id)) frame.RemoveMenuItem(id);
}

void InsertItems(gui::FrameWindow& frame, const RecentFiles& recent, int patternId) {
    const std::string pattern = LoadString(patternId);
    int id = cmd::FirstRecent;
    // Unnamed slots are skipped, but the shown number stays the slot's. Names "", "a", "", "b"
    // give two items with consecutive ids, numbered 2 and 4.
    for (int k = 0; k < kRecentEntries; ++k) {
        if (recent.names[k].empty()) continue;
        // Each insert goes before Exit, so the items keep slot order and the separator, inserted
        // last, lands between them and Exit.
        frame.InsertMenuItem(cmd::Exit, id++, RecentItemText(pattern, k + 1, recent.folders[k], recent.names[k]));
    }
    if (id > cmd::FirstRecent) frame.InsertMenuItem(cmd::Exit, cmd::RecentSeparator, std::string());
}

} // namespace

void BuildRecentMenuAtStart(gui::FrameWindow& frame, const RecentFiles& recent) {
    RemoveRecentItems(frame);
    InsertItems(frame, recent, res::kStrRecentItemAtStart);
}

void RebuildRecentMenu(gui::FrameWindow& frame, const RecentFiles& recent) {
    RemoveRecentItems(frame);
    InsertItems(frame, recent, res::kStrRecentItemRebuilt);
}
