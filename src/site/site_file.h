// A site: the buses of a plant and the drives expected on each, read from a JSON file. Golden
// parameter and ladder files are named relative to the site file; loading checks the whole file and
// names the entry of every error, so that nothing reaches a drive from a site that is wrong.
#pragma once

#include "link/link_settings.h"

#include <functional>
#include <string>
#include <vector>

struct SiteStation {
    int number = 0;     // 1..254
    std::string name;   // also the backup folder's name after the number
    int modelCode = 0;  // 15-00 expected
    int version = 0;    // 15-01 expected; 0: any
    std::string params; // golden .vdx, a path made from the site file's folder; empty: none
    std::string ladder; // golden .plc; empty: none
};

struct SiteBus {
    std::string name;
    std::string port;  // COMn, a device path or tcp://HOST:PORT
    LinkSettings link; // baud, data bits, parity, stop bits, one request a parameter
    int probeTimeoutMs = 0;  // 0: from the line
    std::vector<SiteStation> stations;  // ascending
};

struct Site {
    std::string path;
    std::vector<SiteBus> buses;
};

// Reads and checks path. On any error site is left unfinished and every error is in errors, each
// naming its entry ("bus \"line2\" station 7 \"pump\": ...").
// checkPort, when given, says what is wrong with a port's text (empty: nothing).
using PortCheck = std::function<std::string(const std::string&)>;
bool LoadSiteFile(const std::string& path, Site& site, std::vector<std::string>& errors, const PortCheck& checkPort = {});
// The same from the file's text; folder is where relative golden paths start.
bool ParseSiteText(const std::string& text, const std::string& folder, Site& site, std::vector<std::string>& errors,
                   const PortCheck& checkPort = {});

// "bus \"line2\" station 007 \"pump\"", how messages name a drive of the site.
std::string SiteDriveName(const SiteBus& bus, const SiteStation& station);
