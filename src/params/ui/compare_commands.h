// The commands of the three comparisons of the File menu.
#pragma once

#include "params/parameter_set.h"

#include <array>
#include <cstdint>
#include <string>

class ClientServices;

class CompareCommands {
public:
    explicit CompareCommands(ClientServices& client) : client_(client) {}
    // A menu or tool-bar command of this group.
    void OnCommand(int id);
    // A notification of family 556 for this group; false when the code is not one of its own.
    bool OnNotification(int code);

    void CompareInverterWithDefault();
    void CompareFileWithFile();
    void CompareFilesWithDefault();

private:
    // Builds the comparison of the files aside; only when every file could be read does it
    // replace the open document (after its save question). false when nothing changed.
    bool CompareFiles(CompareMode mode, const std::array<std::string, 3>& paths, int32_t modelCode, bool use50Hz);
    // Makes a built comparison the open document and shows it; a modelCode other than 0 becomes
    // the document's model (the defaults were those of that model). The save question is the
    // caller's, asked before anything of the open document changed.
    void BecomeCompareDocument(ParameterDocument& built, int32_t modelCode, bool offlineEdit);
    std::string StartFolder() const;

    ClientServices& client_;
};
