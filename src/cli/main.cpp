#include "cli/cli_commands.h"
#include "cli/cli_common.h"
#include "res/linked_resources.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

int Help(std::FILE* to) {
    std::vector<CliCommand> commands = RegisteredCommands();
    std::sort(commands.begin(), commands.end(),
              [](const CliCommand& a, const CliCommand& b) { return std::string(a.words) < b.words; });
    std::fprintf(to, "usage: kelmora-cli COMMAND ...\n\ncommands:\n");
    for (const auto& c : commands) std::fprintf(to, "  %-44s %s\n", c.usage, c.summary);
    return 0;
}

// The command whose words match the most leading arguments; consumed tells how many.
const CliCommand* Find(const std::vector<std::string>& args, std::size_t& consumed) {
    const CliCommand* best = nullptr;
    consumed = 0;
    for (const auto& c : RegisteredCommands()) {
        std::vector<std::string> words;
        std::string w;
        for (const char* p = c.words;; ++p) {
            if (*p == ' ' || *p == '\0') {
                if (!w.empty()) words.push_back(w);
                w.clear();
                if (*p == '\0') break;
            } else {
                w += *p;
            }
        }
        if (words.size() > args.size() || words.size() <= consumed) continue;
        if (std::equal(words.begin(), words.end(), args.begin())) {
            best = &c;
            consumed = words.size();
        }
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    UseLinkedResources();
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        Help(stderr);
        return kExitUsage;
    }
    if (args[0] == "--version") {
        std::printf("%s\n", ProgramVersion().c_str());
        return kExitOk;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") return Help(stdout);

    std::size_t consumed = 0;
    const CliCommand* command = Find(args, consumed);
    if (!command) {
        // A known first word with a wrong second one: show the usages of that family.
        bool family = false;
        for (const auto& c : RegisteredCommands()) {
            const std::string words = c.words;
            if (words.compare(0, args[0].size() + 1, args[0] + " ") == 0) {
                if (!family) std::fprintf(stderr, "kelmora-cli: unknown %s command\n", args[0].c_str());
                std::fprintf(stderr, "usage: kelmora-cli %s\n", c.usage);
                family = true;
            }
        }
        if (family) return kExitUsage;
        return CliFail("unknown command '" + args[0] + "' (try --help)", kExitUsage);
    }
    const int status = command->run(std::vector<std::string>(args.begin() + static_cast<long>(consumed), args.end()));
    // Output that never arrived (a full disk, a closed pipe) is a failure, whatever the command did.
    if (!OutputWritten() && status == kExitOk) return kExitFailed;
    return status;
}
