// What the windows of other features may ask of the document commands (New, Open, Save and the
// switch of the document window) without knowing how the app keeps its documents.
#pragma once

#include "model/ladder_program.h"

class DocumentCommands {
public:
    // askModel false: no "Model select" (Open and the drive read use it to get a window).
    virtual void NewDocument(bool askModel) = 0;
    // Whether the document window exists (it does from the first document on).
    virtual bool HasWindow() const = 0;
    // Turns the document window into the view of a kind; false when a double use keeps the ladder.
    virtual bool SwitchKind(DocumentKind kind, bool checkDoubleUse = true) = 0;
    // The switch to the other kind as a document of its own; false when a double use keeps the
    // ladder.
    virtual bool SwitchToNameless(DocumentKind kind, bool checkDoubleUse) = 0;
    // The status panes of the document: file name, ladder status, model, edit mode.
    virtual void ShowDocumentStatus() = 0;
    // The save question before the document is replaced, with Yes, No and Cancel; false when the
    // command must stop.
    virtual bool AskToSave(int textId, int captionId) = 0;
    // Before the document is replaced or compared: a running simulation is left, after telling why.
    virtual void StopSimulation() = 0;

protected:
    ~DocumentCommands() = default;
};
