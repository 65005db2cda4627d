// Editing of the ladder program as the ladder window does it: the cursor over the view rows, the
// placing and removing of elements, lines and comment rows, the marked range with its clipboard,
// find and replace matching, and undo by snapshots. No windows here: questions, dialogs and
// message boxes stay with the window, which calls these operations with their answers.
#pragma once

#include "model/document_history.h"
#include "model/ladder_program.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Where the grid sits in the window, from the size of the screen.
struct LadderGeometry {
    static constexpr int kCell = 60;
    static constexpr int kColumns = 7;
    static constexpr int kTop = 35;

    int screenWidth = 1024;
    int x0 = 274;
    int rows = 10;

    // width and height of the primary screen; large fonts change the rows of 768-line screens.
    static LadderGeometry FromScreen(int width, int height, bool largeFonts);

    int CellLeft(int column) const { return x0 + 40 + kCell * column; }
    int RowTop(int row) const { return kTop + kCell * row; }
    int GridBottom() const { return rows * kCell + 94; }
    // Cell under a point of the client area; false when the point is off the grid.
    bool CellAt(int x, int y, int& column, int& row) const;
};

enum class ColumnKind { Contact, Connector, Coil };
constexpr ColumnKind KindOfColumn(int column) {
    return column == 6 ? ColumnKind::Coil : (column % 2 == 0 ? ColumnKind::Contact : ColumnKind::Connector);
}

// Insertion tools of the ladder tool bar.
namespace tool {
constexpr int None = 0, I = 1, Q = 2, M = 3, T = 4, C = 5, G = 6, H = 7, F = 8, D = 9, Wire = 10,
              Link = 11, Delete = 12, InsertLine = 13, InsertComment = 14;
// The kind letter a contact or coil tool places; 0 for the others.
char KindOf(int t);
// The tool placing a kind letter (either case); 0 when none does.
int OfKind(char kind);
} // namespace tool

// Index of the per-kind negate flags: I Q M T C F G H D; -1 for other letters.
int NegateIndex(char kind);
// Index of the per-kind last numbers: I Q M T C F G H; -1 for other letters.
int LastNumberIndex(char kind);
// Largest element number of a kind (I 7, Q 2, M 15, T 8, C 4, G 4, H 4, F 8); 0 for others.
int MaxNumberOf(char kind);

// Lines copied or cut with the Mark menu.
struct LadderClipboard {
    struct Row {
        bool comment = false;
        CommentBlock texts;
        LadderLine line;
        LineLinks links;
    };
    bool holdsLines = false;
    int first = 0, last = 0; // 1-based view rows of the copied range
    std::vector<Row> rows;
    // Bytes 1..15 of the records of block coils on the copied lines, per kind and number.
    std::array<std::array<bool, kRecordsPerKind + 1>, kFunctionBlockKinds> copied{};
    std::array<std::array<FunctionBlockRecord, kRecordsPerKind + 1>, kFunctionBlockKinds> records{};
};

// A find request as the find dialog gives it.
struct FindRequest {
    std::string text;    // one or two characters (kind, number), or a symbol
    bool symbol = false; // search the symbol texts instead of kinds
    bool backward = false;
};

enum class ReplaceDirection { Up, Down, FromStart };

struct ReplaceRequest {
    std::string text;    // one or two characters
    std::uint8_t newKind = ' ';
    std::uint8_t newNumber = ' ';
    ReplaceDirection direction = ReplaceDirection::Down;
    bool all = false;
};

enum class ReplaceCheck { Allowed, Cant, DoubleUsed };

// A cell of the view: view row (0-based) and column.
struct ViewCell {
    int row = 0;
    int column = 0;
    bool operator==(const ViewCell&) const = default;
};

class LadderEditor {
public:
    // history: the document's undo steps; without one the editor keeps its own.
    LadderEditor(LadderProgram& program, DocumentHeader& header, DocumentHistory* history = nullptr);

    LadderProgram& Program() { return program_; }
    const LadderProgram& Program() const { return program_; }
    DocumentHeader& Header() { return header_; }

    // ---- window state ----
    int cursorColumn = 0;
    int cursorRow = 0;   // row on the screen
    int topLine = 0;     // first view row shown
    int rows = 10;       // visible view rows
    int markStart = 0;   // 1-based view rows, 0 = unset
    int markEnd = 0;
    int currentTool = tool::None;
    std::array<bool, 9> negate{};      // I Q M T C F G H D
    std::array<int, 8> lastNumber{};   // I Q M T C F G H
    bool lastCoilWasM = false;
    LadderClipboard clipboard;

    // Cursor, mark, tool and per-kind memories back to a fresh document's (clipboard kept).
    void ResetState();
    // The program of a new document: ResetProgram, then the window state.
    void NewProgram();

    int ViewRows() const { return kLadderLines + header_.commentCount; }
    int CursorViewRow() const { return topLine + cursorRow; }
    bool IsCommentRow(int viewRow) const { return program_.rowKinds.IsComment(viewRow); }
    // Program line of a view row; -1 for a comment row or a row past the end.
    int LineOfRow(int viewRow) const;
    // Keeps top line and cursor row inside the view after the number of rows changed.
    void ClampView();

    // ---- cursor ----
    void MoveLeft();
    void MoveRight();
    void MoveUp();
    void MoveDown();
    void PageUp();
    void PageDown();
    void Home() { cursorColumn = 0; }
    void End() { cursorColumn = 6; }
    // The scroll bar's position: top line + cursor row.
    int ScrollPos() const { return topLine + cursorRow; }
    // Dragging the thumb to p.
    void TrackTo(int p);
    // Puts the cursor on a view cell, scrolling as little as needed to show it.
    void GoTo(ViewCell cell);

    // ---- edits (each sets modified and refreshes the connectors when it changes something) ----
    // Writes a contact cell: kind ' ' empties it, '-' is a wire, 'D'/'d' an edge contact.
    bool SetContact(int viewRow, int column, std::uint8_t kind, std::uint8_t number);
    // Flips the vertical link flag of a connector column; false on line 0, comment rows or when the
    // column is no connector.
    bool ToggleLink(int viewRow, int column);
    // Sets it (the link tool); false when it was set already or cannot be.
    bool SetLink(int viewRow, int column);
    // Writes the coil of a program line; kind ' ' removes it.
    bool SetCoil(int viewRow, std::uint8_t type, std::uint8_t kind, std::uint8_t number);

    // Delete at a cell: clears the element or link; returns false when there is nothing to clear
    // there (the caller then asks whether to delete the line).
    bool ClearCell(int viewRow, int column);
    // Backspace: one column left, then clear what is there (a contact takes the link on its right).
    void Backspace();
    // Blank program line at a view row; false (nothing changed) when line 39 is used or the last
    // view row is a comment row.
    bool InsertProgramLine(int viewRow);
    // Removes a view row: a comment row with its texts, or a program line with its links.
    void DeleteLine(int viewRow);
    // New empty comment row at a view row; false with 120 comment rows.
    bool InsertCommentRow(int viewRow);

    // ---- mark, clipboard ----
    // Returns true when the range changed.
    bool SetMarkStart();
    bool SetMarkEnd();
    void ClearMark() { markStart = markEnd = 0; }
    bool HasMark() const { return markStart > 0 && markEnd > 0; }
    bool Copy();
    bool Cut();
    bool DeleteMarkedLines();
    // Whether the clipboard's lines fit at the cursor; nothing is changed by asking.
    bool PasteFits() const;
    // Pastes at the cursor; false (and nothing changed) when it does not fit.
    bool Paste();

    // ---- find and replace ----
    // Does the cell match a contact/coil search text (one or two characters) or a symbol?
    bool Matches(ViewCell cell, const std::string& text, bool symbol) const;
    // The next matching cell after (forward) or before (backward) from; false when none.
    bool FindFrom(ViewCell from, const std::string& text, bool symbol, bool backward,
                  ViewCell& found) const;
    // Moves the cursor to the next match of a find request; false when there is none.
    bool Find(const FindRequest& request);
    // Whether the new kind may go into the cell at all (coils refuse wires, D, I, lower case).
    ReplaceCheck CheckReplace(ViewCell cell, std::uint8_t newKind) const;
    // Replaces at a matching cell (when allowed); returns the check's result.
    ReplaceCheck ReplaceAt(ViewCell cell, std::uint8_t newKind, std::uint8_t newNumber);
    // Where a replace request starts searching and in which direction.
    ViewCell ReplaceOrigin(const ReplaceRequest& request) const;
    // Replace-all from a first match: every match in turn; at a cell that cannot be replaced
    // goOn(cell, check) decides whether to skip it and continue. Returns the count replaced.
    int ReplaceAll(const ReplaceRequest& request, ViewCell first,
                   const std::function<bool(ViewCell, ReplaceCheck)>& goOn);

    // ---- capacity ----
    ElementUsage Usage() const { return CountElementUsage(program_); }

    // ---- undo ----
    // Saves the document before a change; every edit above calls it.
    void Snapshot() { history_->Snapshot(); }
    bool CanUndo() const { return history_->CanUndo(); }
    bool CanRedo() const { return history_->CanRedo(); }
    // Both drop the mark and keep the cursor inside the view.
    bool Undo();
    bool Redo();
    void ForgetHistory() { history_->Forget(); }
    // Coil dialog and comment dialog edit the program themselves; the window takes a snapshot
    // first and drops it when they changed nothing (then true).
    bool DropSnapshotIfUnchanged() { return history_->DropIfUnchanged(); }
    // Back to the last snapshot, modified flag included (a dialog cancelled what was begun).
    void Revert();
    DocumentHistory& History() { return *history_; }

private:
    void Changed();
    bool LineUsed(int line) const;
    bool RawInsertProgramLine(LadderProgram& p, int& commentCount, int viewRow) const;
    void RawDeleteLine(LadderProgram& p, int& commentCount, int viewRow) const;
    bool RawInsertCommentRow(LadderProgram& p, int& commentCount, int viewRow) const;

    LadderProgram& program_;
    DocumentHeader& header_;
    std::unique_ptr<DocumentHistory> ownHistory_;
    DocumentHistory* history_;
};
