#include "support/cli_fixture.h"

#include "model/document_file.h"
#include "params/parameter_set.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#ifdef _WIN32
#include <process.h>
#endif
#ifndef _WIN32
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void CliTest::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / ("kelmora_cli_" + std::to_string(getpid()) + "_" +
                                        info->test_suite_name() + "_" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
}

void CliTest::TearDown() { fs::remove_all(dir_); }

CliResult CliTest::Cli(const std::string& args) { return Cli(args, (dir_ / "stdout").string()); }

CliResult CliTest::Cli(const std::string& args, const std::string& stdoutPath) {
    const fs::path out = dir_ / "stdout", err = dir_ / "stderr";
    fs::remove(out);
#ifdef _WIN32
    // cmd.exe runs it: native separators, and the whole line quoted once more.
    const std::string program = fs::path(KELMORA_BIN_DIR "/kelmora-cli.exe").make_preferred().string();
    const std::string command = "\"" + program + " " + args + " >" + stdoutPath + " 2>" + err.string() + "\"";
    CliResult r;
    r.status = std::system(command.c_str());
    // 9009 is cmd.exe's "cannot run it"; under wine a start fails so now and then. Once more.
    if (r.status == 9009) r.status = std::system(command.c_str());
    // Standard output and error are text streams there: a line ends in CR LF.
    const auto lines = [](std::string s) {
        std::string t;
        for (std::size_t i = 0; i < s.size(); ++i)
            if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) t += s[i];
        return t;
    };
    r.out = lines(Slurp(out));
    r.err = lines(Slurp(err));
#else
    const std::string command = std::string(KELMORA_BIN_DIR) + "/kelmora-cli " + args + " >" +
                                stdoutPath + " 2>" + err.string();
    CliResult r;
    const int raw = std::system(command.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    r.out = Slurp(out);
    r.err = Slurp(err);
#endif
    return r;
}

#ifndef _WIN32
CliResult CliTest::CliOnTerminal(const std::string& args) {
    CliResult r;
    const fs::path out = dir_ / "stdout";
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return r;
    }
    // Opened before the fork, so that the terminal has its reader from the start; the parent's copy
    // is closed at once and the master reads until the program's end closes the last one.
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    const std::string command = std::string(KELMORA_BIN_DIR) + "/kelmora-cli " + args + " >" + out.string();
    const pid_t child = fork();
    if (child == 0) {
        dup2(slave, 2);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(slave);
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n > 0) r.err.append(buffer, static_cast<std::size_t>(n));
        else if (n < 0 && errno == EINTR) continue;
        else break;  // EIO: the program and its shell have closed the terminal
    }
    close(master);
    int raw = 0;
    waitpid(child, &raw, 0);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    r.out = Slurp(out);
    return r;
}
#endif

void CliTest::Write(const std::string& name, const std::string& bytes) {
    std::ofstream(P(name), std::ios::binary) << bytes;
}

std::string CliTest::GoldenLadderFor(int model) {
    DocumentHeader header;
    auto program = std::make_unique<LadderProgram>();
    auto params = std::make_unique<ParameterDocument>();
    EXPECT_TRUE(LoadDocument(std::string(KELMORA_TEST_DATA) + "/golden_ladder.plc", header, *program, *params).Ok());
    header.modelCode = model;
    const std::string path = P("golden_ladder_" + std::to_string(model) + ".plc");
    EXPECT_TRUE(SaveLadderDocument(path, header, *program).Ok());
    return path;
}
