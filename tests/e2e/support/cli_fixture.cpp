#include "support/cli_fixture.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void CliTest::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / ("kelmora_cli_" + std::to_string(::getpid()) + "_" +
                                        info->test_suite_name() + "_" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
}

void CliTest::TearDown() { fs::remove_all(dir_); }

CliResult CliTest::Cli(const std::string& args) { return Cli(args, (dir_ / "stdout").string()); }

CliResult CliTest::Cli(const std::string& args, const std::string& stdoutPath) {
    const fs::path out = dir_ / "stdout", err = dir_ / "stderr";
    fs::remove(out);
    const std::string command = std::string(KELMORA_BIN_DIR) + "/kelmora-cli " + args + " >" +
                                stdoutPath + " 2>" + err.string();
    CliResult r;
    const int raw = std::system(command.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    r.out = Slurp(out);
    r.err = Slurp(err);
    return r;
}

void CliTest::Write(const std::string& name, const std::string& bytes) {
    std::ofstream(P(name), std::ios::binary) << bytes;
}
