#include "params/ui/compare_commands.h"

#include "gui/dialog.h"
#include "gui/frame.h"
#include "gui/host.h"
#include "model/res_text.h"
#include "params/comparison.h"
#include "params/ui/comp_file_def.h"
#include "params/ui/comp_inv_def.h"
#include "params/ui/comp_two_file.h"
#include "res/string_ids.h"
#include "shell/app_document.h"
#include "shell/client_services.h"
#include "shell/command_ids.h"

#include <cstdio>
#include <memory>

namespace {
// "VELDRIX Not Link With PC !!"
constexpr int kNotLinkedDialog = 9;
} // namespace

void CompareCommands::OnCommand(int id) {
    switch (id) {
    case cmd::CompareInverterDefault: CompareInverterWithDefault(); break;
    case cmd::CompareFileFile: CompareFileWithFile(); break;
    case cmd::CompareFilesDefault: CompareFilesWithDefault(); break;
    default: break;
    }
}

bool CompareCommands::OnNotification(int) { return false; }

std::string CompareCommands::StartFolder() const {
    const AppDocument& doc = TheDocument();
    return client_.State().documentOpen ? doc.header.folder : std::string();
}

void CompareCommands::CompareInverterWithDefault() {
    if (!client_.State().linked) {
        gui::Beep();
        gui::Dialog notLinked(client_.Frame(), kNotLinkedDialog);
        notLinked.Execute();
        return;
    }
    DriveCommands& drive = client_.Drive();
    AppDocument& doc = TheDocument();
    CompINVDef dialog(client_.Frame(), CompINVDef::kCompareTemplate, drive.CurrentStation(),
                      doc.header.Use50HzDefaults);
    if (dialog.Execute() != gui::IdOk) return;
    doc.header.Use50HzDefaults = dialog.Use50Hz();
    // The read puts the drive's values straight into the open document, so unsaved work is offered
    // for saving before it, not after.
    if (!client_.Docs().AskToSave(res::kStrSaveFileQuestion, res::kStrMessageBox)) return;
    client_.Docs().StopSimulation();
    // A read that fails has shown its message and left the document as it was.
    if (!drive.ReadFromDrive(dialog.Station(), DocumentKind::InverterParameters)) return;

    // The defaults are those of the model the drive reports, at the chosen frequency base.
    const int32_t model = drive.ModelCode();
    auto built = std::make_unique<ParameterDocument>();
    ResetParameterDocument(*built, model, dialog.Use50Hz());
    for (const ParameterDef& def : ParameterCatalogue())
        built->set.Row(def.code).setting = doc.params.set.Row(def.code).setting;
    built->stationDescriptions = doc.params.stationDescriptions;
    built->compareMode = CompareMode::InverterWithDefault;
    built->filePresent = {true, false, false};
    char heading[kCompareNameLength + 1];
    std::snprintf(heading, sizeof heading, LoadString(res::kStrStationHeading).c_str(),
                  LoadString(res::kStrStation).c_str(), dialog.Station());
    built->fileNames[0] = heading;
    FlagDifferences(*built);
    BecomeCompareDocument(*built, model, false);
}

void CompareCommands::CompareFileWithFile() {
    CompTwoFile dialog(client_.Frame(), StartFolder());
    if (dialog.Execute() != gui::IdOk) return;
    const AppDocument& doc = TheDocument();
    CompareFiles(CompareMode::FileWithFile, {dialog.Files()[0].path, dialog.Files()[1].path, std::string()},
                 doc.header.modelCode, doc.header.Use50HzDefaults);
}

void CompareCommands::CompareFilesWithDefault() {
    AppDocument& doc = TheDocument();
    CompFileDef dialog(client_.Frame(), StartFolder(), doc.header.modelCode, doc.header.Use50HzDefaults);
    if (dialog.Execute() != gui::IdOk) return;
    // The frequency base is taken even when a file then fails.
    doc.header.Use50HzDefaults = dialog.Use50Hz();
    std::array<std::string, 3> paths;
    for (int k = 0; k < 3; ++k)
        if (dialog.Files()[k].chosen) paths[k] = dialog.Files()[k].path;
    CompareFiles(CompareMode::FilesWithDefault, paths, dialog.ModelCode(), dialog.Use50Hz());
}

bool CompareCommands::CompareFiles(CompareMode mode, const std::array<std::string, 3>& paths, int32_t modelCode,
                                   bool use50Hz) {
    // A fresh table, so that a comparison never carries anything of the open document.
    auto built = std::make_unique<ParameterDocument>();
    ResetParameterDocument(*built, modelCode, use50Hz);
    const FileComparisonResult result = CompareParameterFiles(*built, mode, paths, modelCode, use50Hz);
    if (!result.ok) {
        gui::Beep();
        gui::MessageBox(ResText(result.messageId ? result.messageId : res::kStrErrorOpeningFile),
                        ResText(result.captionId ? result.captionId : res::kStrErrorMessage),
                        gui::MbOk | gui::MbIconInformation);
        return false;
    }
    // The comparison replaces the open document: unsaved work is offered for saving first.
    if (!client_.Docs().AskToSave(res::kStrSaveFileQuestion, res::kStrMessageBox)) return false;
    client_.Docs().StopSimulation();
    BecomeCompareDocument(*built, mode == CompareMode::FilesWithDefault ? modelCode : 0, true);
    return true;
}

void CompareCommands::BecomeCompareDocument(ParameterDocument& built, int32_t modelCode, bool offlineEdit) {
    DocumentCommands& docs = client_.Docs();
    ShellState& state = client_.State();
    AppDocument& doc = TheDocument();
    if (!docs.HasWindow()) docs.NewDocument(false);
    client_.CloseFindReplace();

    doc.params = std::move(built);
    if (modelCode != 0) doc.header.modelCode = modelCode;
    doc.header.fileName = LoadString(res::kStrNewCompareName);
    doc.hasFile = false;
    state.documentOpen = true;
    state.compareDocument = true;
    if (offlineEdit) state.editMode = EditMode::OfflineEdit;
    // The old document is replaced whole, so a ladder's double uses do not matter here; the
    // switch rebuilds the list as a compare list.
    docs.SwitchKind(DocumentKind::InverterParameters, false);
    doc.header.modified = true;
    docs.ShowDocumentStatus();
}
