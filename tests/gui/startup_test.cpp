// Start-up of the real program binary.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
std::string RunShell(const std::string& command, int& status) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[256];
    while (pipe && fgets(buffer, sizeof buffer, pipe)) out += buffer;
    status = pipe ? pclose(pipe) : -1;
    return out;
}
} // namespace

TEST(Startup, WithoutTheResourceLibraryTheProgramStopsWithTheLoaderMessage) {
    // A copy of the program in a folder without the library, and no search path that has one.
    const std::string dir = testing::TempDir() + "kelmora_nolib";
    int status = 0;
    RunShell("rm -rf " + dir + " && mkdir -p " + dir + " && cp " KELMORA_BIN_DIR "/kelmora " + dir, status);
    ASSERT_EQ(status, 0);
    const std::string out = RunShell("env -u LD_LIBRARY_PATH QT_QPA_PLATFORM=offscreen " + dir +
                                    "/kelmora 2>&1",
                                status);
    EXPECT_NE(status, 0);
    EXPECT_NE(out.find("libvdxres.so"), std::string::npos) << out;
}
