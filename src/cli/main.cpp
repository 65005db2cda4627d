#include "cli/cli_commands.h"
#include "cli/cli_common.h"
#include "res/linked_resources.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The commands in two aligned columns, their words and what they do; each command's usage and
// options come with "help COMMAND".
int Help(std::FILE* to) {
    std::vector<CliCommand> commands = RegisteredCommands();
    std::sort(commands.begin(), commands.end(),
              [](const CliCommand& a, const CliCommand& b) { return std::string(a.words) < b.words; });
    std::size_t width = 0;
    for (const auto& c : commands) width = std::max(width, std::string(c.words).size());
    std::fprintf(to, "usage: kelmora-cli COMMAND ...\n       kelmora-cli help COMMAND    (its usage and options)\n"
                     "       kelmora-cli --version\n\ncommands:\n");
    for (const auto& c : commands) std::fprintf(to, "  %-*s  %s\n", static_cast<int>(width), c.words, c.summary);
    return 0;
}

// The usages of a family of commands ("site"): a line each.
bool FamilyUsage(const std::string& first, std::FILE* to) {
    bool any = false;
    for (const auto& c : RegisteredCommands()) {
        const std::string words = c.words;
        if (words.compare(0, first.size() + 1, first + " ") != 0) continue;
        std::fprintf(to, "%s kelmora-cli %s\n", any ? "      " : "usage:", c.usage);
        any = true;
    }
    return any;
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
    if (args[0] == "--help" || args[0] == "-h" || (args[0] == "help" && args.size() == 1)) return Help(stdout);

    std::size_t consumed = 0;
    if (args[0] == "help") {
        // help COMMAND: that command's own help, as COMMAND --help gives it.
        const std::vector<std::string> rest(args.begin() + 1, args.end());
        const CliCommand* command = Find(rest, consumed);
        if (command && consumed == rest.size()) return command->run({"--help"});
        if (rest.size() == 1 && FamilyUsage(rest[0], stdout)) return kExitOk;
        return CliFail("help: no command '" + Escaped(rest[0]) + "' (kelmora-cli --help lists them)", kExitUsage);
    }
    const CliCommand* command = Find(args, consumed);
    if (!command) {
        // A family's first word ("site"): --help shows its usages; another word is a usage error.
        const bool help = args.size() > 1 && (args[1] == "--help" || args[1] == "-h");
        if (help && FamilyUsage(args[0], stdout)) return kExitOk;
        if (FamilyUsage(args[0], stderr)) {
            if (args.size() == 1) CliFail(args[0] + ": which one? (kelmora-cli help " + args[0] + ")", kExitUsage);
            else CliFail("unknown " + args[0] + " command '" + Escaped(args[1]) + "'", kExitUsage);
            return kExitUsage;
        }
        return CliFail("unknown command '" + Escaped(args[0]) + "' (kelmora-cli --help lists them)", kExitUsage);
    }
    const int status = command->run(std::vector<std::string>(args.begin() + static_cast<long>(consumed), args.end()));
    // Output that never arrived (a full disk, a closed pipe) is a failure, whatever the command did.
    if (!OutputWritten() && status == kExitOk) return kExitFailed;
    return status;
}
