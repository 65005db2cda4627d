// Runs kelmora-cli as a user would, in a folder of its own per test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

struct CliResult {
    int status = -1;
    std::string out;
    std::string err;
};

std::string Slurp(const std::filesystem::path& path);

class CliTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // kelmora-cli with these arguments; its exit status, standard output and standard error.
    CliResult Cli(const std::string& args);
    // The same with standard output going to stdoutPath (out stays empty), e.g. /dev/full.
    CliResult Cli(const std::string& args, const std::string& stdoutPath);
#ifndef _WIN32
    // The same with standard error on a terminal (a pseudo-terminal), as a user at a console sees
    // it: err holds what the terminal showed.
    CliResult CliOnTerminal(const std::string& args);
#endif
    // A path in the test's folder.
    std::string P(const std::string& name) const { return (dir_ / name).string(); }
    void Write(const std::string& name, const std::string& bytes);
    // The golden ladder program of the test data (made for model 401) as made for model: a path in
    // the test's folder. A drive takes only a ladder of its own model.
    std::string GoldenLadderFor(int model);

    std::filesystem::path dir_;
};
