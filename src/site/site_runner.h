// The work on a whole site: one worker thread per bus, every bus at once (a bus is half-duplex,
// so its drives go one after another; the buses need nothing of each other). And the verdicts of
// the site commands on what the workers found: stations against those expected, drives against
// their golden files, a backup against the one before it.
#pragma once

#include "ops/drive_service.h"
#include "params/parameter_set.h"
#include "site/site_file.h"

#include <functional>
#include <string>
#include <vector>

// Runs work(bus) for every bus of the site, each on a thread of its own, and returns when all have
// ended. work must share nothing with the other buses (its own line, its own service).
void ForEachBus(const Site& site, const std::function<void(std::size_t bus)>& work);

// ---- scan --------------------------------------------------------------------------------------

// A station that answered the probe, with its identity when that could be read.
struct FoundStation {
    int station = 0;
    bool identified = false;
    StationIdentity identity;
};

enum class ScanState { Present, Missing, Unexpected, OtherModel, OtherVersion, NoIdentity };
const char* ScanStateText(ScanState state);

struct ScanRow {
    int station = 0;
    std::string name;          // empty for an unexpected station
    ScanState state = ScanState::Present;
    int expectedModel = 0;     // 0 for an unexpected station
    int expectedVersion = 0;   // 0: any
    bool identified = false;
    StationIdentity found;
};

// The stations expected on bus against those found, in station order.
std::vector<ScanRow> ClassifyScan(const SiteBus& bus, const std::vector<FoundStation>& found);

// ---- drives against golden files and backups ---------------------------------------------------

struct ParameterDifference {
    ParameterCode code{};
    std::string name;
    std::string before;  // the golden file's (or the earlier backup's) value, in display format
    std::string after;   // the drive's
};

// The write order's parameters whose value in set differs from values (a drive's read).
std::vector<ParameterDifference> DifferingParameters(const ParameterSet& set, const ParameterValues& values);

// The parameters (read order, the drive's identity included) whose value in an earlier backup
// differs from a new read, as read: no conversion for the drive's version, both came from a drive.
std::vector<ParameterDifference> ChangedParameters(const ParameterSet& earlier, const ParameterValues& now);

// NotCompared: there, of its model and version, but the site gives it no golden file.
enum class DriveState { Same, Differs, Missing, OtherModel, OtherVersion, NotCompared, Failed };

struct DriveCheck {
    std::string bus;
    int station = 0;
    std::string name;
    DriveState state = DriveState::Same;
    std::string reason;  // why it failed, or the model found
    bool paramsChecked = false;
    std::vector<ParameterDifference> params;
    bool ladderChecked = false;
    bool ladderSame = true;
    bool blocksSame = true;
    // For the report: the bus's port, the drive's identity as read (0 when not read), and the
    // golden files (empty for none).
    std::string port;
    int model = 0;
    int version = 0;
    std::string goldenParams, goldenLadder;
    int expectedVersion = 0;  // 0: any
    // The drive's fault code (0x0121) when it was read; a tripped drive is not as commissioned
    // whatever its settings.
    bool statusRead = false;
    int fault = 0;
    std::string faultText;
    bool Tripped() const { return statusRead && fault != 0; }
    // As commissioned: the same as its golden files (or none to compare), and not tripped.
    bool AsCommissioned() const { return (state == DriveState::Same || state == DriveState::NotCompared) && !Tripped(); }
    int Differences() const {
        return static_cast<int>(params.size()) + (ladderChecked && !ladderSame) + (ladderChecked && !blocksSame);
    }
};

// "same", "differs", "missing", "other model", "other version", "not compared", "failed".
const char* DriveStateWord(DriveState state);
// The word with the count of differences where there are any: "differs (3)".
std::string DriveStateText(const DriveCheck& check);

// The check of a site as one HTML page with its styles inside, for a maintenance ticket.
// program names what made it ("kelmora-cli 1.1"), time is the local time of the check.
std::string SiteCheckHtml(const std::string& sitePath, const std::string& time, const std::vector<DriveCheck>& checks,
                          const std::string& program = "");
