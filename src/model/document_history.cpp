/*
 * Keeps undo and redo stacks of whole-document copies. Capture copies the program, comment count,
 * title, modified flag and, when a parameter document is bound, its settings and station
 * descriptions; Restore writes such a copy back. Snapshot pushes the present state before an edit,
 * and Step moves the present onto one stack while taking the last state of the other.
 * DropIfUnchanged and Revert close a dialog's step and hand back the redo steps its Snapshot set
 * aside. Keep edits every stored state.
 */
#include "model/document_history.h"

namespace {
// Snapshot drops the oldest undo step once more than 200 are held.
constexpr std::size_t kDepth = 200;

bool SameBlocks(const FunctionBlockTable& a, const FunctionBlockTable& b) {
    for (int k = 0; k < kFunctionBlockKinds; ++k)
        for (int n = 1; n <= kRecordsPerKind; ++n)
            if (a.Record(static_cast<FunctionBlockKind>(k), n).bytes !=
                b.Record(static_cast<FunctionBlockKind>(k), n).bytes)
                return false;
    return true;
}
} // namespace

// Lines and links are compared over kLadderLines only, so spareGridByte and spareLinkByte are not
// part of the comparison.
bool SameProgram(const LadderProgram& a, const LadderProgram& b) {
    for (int l = 0; l < kLadderLines; ++l)
        if (a.lines[l].bytes != b.lines[l].bytes || a.links[l].bytes != b.links[l].bytes) return false;
    if (a.rowKinds.bytes != b.rowKinds.bytes) return false;
    for (int r = 0; r < kViewRows; ++r)
        if (a.comments[r].lines != b.comments[r].lines) return false;
    return SameBlocks(a.blocks, b.blocks) && a.symbols.symbols == b.symbols.symbols;
}

DocumentHistory::DocumentHistory(LadderProgram& program, DocumentHeader& header, ParameterDocument* params)
    : program_(program), header_(header), params_(params) {}

DocumentState DocumentHistory::Capture() const {
    DocumentState s;
    s.program = program_;
    s.commentCount = header_.commentCount;
    s.title = header_.title;
    // Without a parameter document, settings stay zero and stations default, and Restore skips
    // them in the same way.
    if (params_) {
        for (int g = 0; g < kGroupCount; ++g)
            for (int i = 0; i < kRowsPerGroup; ++i) s.settings[g][i] = params_->set.rows[g][i].setting;
        s.stations = params_->stationDescriptions;
    }
    s.modified = header_.modified;
    return s;
}

// The state is moved from and must not be used afterwards; the modified flag returns as captured,
// which Step then overrides.
void DocumentHistory::Restore(DocumentState&& s) {
    program_ = std::move(s.program);
    header_.commentCount = s.commentCount;
    header_.title = std::move(s.title);
    if (params_) {
        for (int g = 0; g < kGroupCount; ++g)
            for (int i = 0; i < kRowsPerGroup; ++i) params_->set.rows[g][i].setting = s.settings[g][i];
        params_->stationDescriptions = std::move(s.stations);
    }
    header_.modified = s.modified;
}

// The modified flag is not compared, so a dialog that only set it still counts as unchanged.
bool DocumentHistory::SameAsNow(const DocumentState& s) const {
    if (s.commentCount != header_.commentCount || s.title.fields != header_.title.fields) return false;
    if (params_) {
        for (int g = 0; g < kGroupCount; ++g)
            for (int i = 0; i < kRowsPerGroup; ++i)
                if (s.settings[g][i] != params_->set.rows[g][i].setting) return false;
        if (s.stations != params_->stationDescriptions) return false;
    }
    return SameProgram(s.program, program_);
}

void DocumentHistory::Snapshot() {
    undo_.push_back(Capture());
    if (undo_.size() > kDepth) undo_.erase(undo_.begin());
    // Kept until the next step: a dialog that ends up changing nothing gives them back.
    droppedRedo_ = std::move(redo_);
    redo_.clear();
}

bool DocumentHistory::Step(std::vector<DocumentState>& from, std::vector<DocumentState>& to) {
    if (from.empty()) return false;
    // Once a step is taken, the redo steps the last Snapshot set aside can no longer come back.
    droppedRedo_.clear();
    to.push_back(Capture());
    DocumentState next = std::move(from.back());
    from.pop_back();
    Restore(std::move(next));
    // Undo and redo always leave the document modified, even when they reach the state it was
    // saved in.
    header_.modified = true;
    return true;
}

bool DocumentHistory::Undo() { return Step(undo_, redo_); }

bool DocumentHistory::Redo() { return Step(redo_, undo_); }

void DocumentHistory::Forget() {
    undo_.clear();
    redo_.clear();
    droppedRedo_.clear();
}

bool DocumentHistory::DropIfUnchanged() {
    if (undo_.empty() || !SameAsNow(undo_.back())) return false;
    undo_.pop_back();
    // The set-aside redo steps come back only if nothing has refilled redo since the snapshot.
    if (redo_.empty()) redo_ = std::move(droppedRedo_);
    return true;
}

void DocumentHistory::Revert() {
    if (undo_.empty()) return;
    DocumentState back = std::move(undo_.back());
    undo_.pop_back();
    Restore(std::move(back));
    if (redo_.empty()) redo_ = std::move(droppedRedo_);
}

void DocumentHistory::Keep(const std::function<void(DocumentState&)>& change) {
    for (DocumentState& s : undo_) change(s);
    for (DocumentState& s : redo_) change(s);
    for (DocumentState& s : droppedRedo_) change(s);
}
