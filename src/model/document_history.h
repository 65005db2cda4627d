// Undo and redo of the open document. Every edit saves the whole editable state before it changes
// anything (ladder grid, links, blocks, comments, symbols, title block, parameter settings, station
// descriptions), so stepping back always returns exactly the state before that edit, whatever part
// of the document later edits touched.
#pragma once

#include "model/ladder_program.h"
#include "params/parameter_set.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

// What one edit may change, and the modified flag it found.
struct DocumentState {
    LadderProgram program;
    int commentCount = 0;
    TitleBlock title;
    std::array<std::array<int32_t, kRowsPerGroup>, kGroupCount> settings{};
    StationDescriptions stations;
    bool modified = false;
};

class DocumentHistory {
public:
    // params may be null: a history of the ladder and the header alone.
    DocumentHistory(LadderProgram& program, DocumentHeader& header, ParameterDocument* params = nullptr);
    DocumentHistory(const DocumentHistory&) = delete;
    // A document assigned whole starts without history; this one stays bound to its own tables.
    DocumentHistory& operator=(const DocumentHistory&) {
        Forget();
        return *this;
    }

    // Saves the present state before a change; the redo steps are dropped.
    void Snapshot();
    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    // Both leave the document modified.
    bool Undo();
    bool Redo();
    // A new, opened or read document starts without history.
    void Forget();
    // A dialog that may have changed the document closed: when it changed nothing, its snapshot is
    // no step of its own. True when it was dropped.
    bool DropIfUnchanged();
    // Back to the last snapshot, modified flag included, and forget it: what was begun is cancelled.
    void Revert();
    // A change that undo must not take back (a value already written to a drive): the caller makes
    // it in the document, this makes it in every saved step.
    void Keep(const std::function<void(DocumentState&)>& change);

private:
    // Undo and redo: the present state goes to `to`, the last of `from` becomes the present.
    bool Step(std::vector<DocumentState>& from, std::vector<DocumentState>& to);
    DocumentState Capture() const;
    void Restore(DocumentState&& state);
    bool SameAsNow(const DocumentState& state) const;

    LadderProgram& program_;
    DocumentHeader& header_;
    ParameterDocument* params_;
    std::vector<DocumentState> undo_;
    std::vector<DocumentState> redo_;
    std::vector<DocumentState> droppedRedo_; // the redo steps the last snapshot dropped
};

// One edit by a dialog: the snapshot before it opens, dropped again when the scope ends without a
// change (Cancel, or OK with nothing changed).
class HistoryStep {
public:
    explicit HistoryStep(DocumentHistory& history) : history_(history) { history_.Snapshot(); }
    ~HistoryStep() { history_.DropIfUnchanged(); }
    HistoryStep(const HistoryStep&) = delete;
    HistoryStep& operator=(const HistoryStep&) = delete;

private:
    DocumentHistory& history_;
};

// Whether two programs hold the same grid, links, rows, comments, blocks and symbols.
bool SameProgram(const LadderProgram& a, const LadderProgram& b);
