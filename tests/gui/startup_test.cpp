// Start-up of the real program binary.
#include <gtest/gtest.h>

#ifdef _WIN32
TEST(Startup, NeedsAPosixShell) {
    GTEST_SKIP() << "starts the program through a POSIX shell and its timeout; scripts/test-windows.sh "
                    "starts kelmora.exe under wine instead";
}
#else

#include <cstdio>
#include <cstdlib>
#include <string>
#include <fstream>
#include <iterator>
#include <sys/wait.h>

namespace {
// Runs the command through popen and collects its standard output in 256-byte pieces. status gets
// pclose's wait status, which the callers read as 0 for success or with WIFEXITED, or -1 when
// popen fails.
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
    // Because the commands are chained with &&, status is 0 only when the removal, the folder and
    // the copy all succeed.
    RunShell("rm -rf " + dir + " && mkdir -p " + dir + " && cp " KELMORA_BIN_DIR "/kelmora " + dir, status);
    ASSERT_EQ(status, 0);
    // env -u drops LD_LIBRARY_PATH so the loader has no extra place to look for the library, and
    // 2>&1 puts the loader's message into out.
    const std::string out = RunShell("env -u LD_LIBRARY_PATH QT_QPA_PLATFORM=offscreen " + dir +
                                    "/kelmora 2>&1",
                                status);
    EXPECT_NE(status, 0);
    EXPECT_NE(out.find("libvdxres.so"), std::string::npos) << out;
}

TEST(Startup, TheProgramRunsOffscreenUntilStopped) {
    int status = 0;
    // Logo for four seconds, then the frame waits for commands: still running when timeout stops it.
    RunShell("cd " + testing::TempDir() + " && QT_QPA_PLATFORM=offscreen timeout -s TERM 6 " KELMORA_BIN_DIR
             "/kelmora >/dev/null 2>&1",
             status);
    // timeout exits by itself with 124 when it had to send TERM, so WIFEXITED holds even though
    // the program was killed.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 124) << "the program ended by itself or crashed";
}

TEST(Startup, TheLibraryTextsAreNotInTheProgramFile) {
    std::ifstream in(KELMORA_BIN_DIR "/kelmora", std::ios::binary);
    ASSERT_TRUE(in);
    // The binary stream is read whole into one string so that each text can be searched for as raw
    // bytes.
    const std::string program((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char* text : {"Do You Want To Save File ?", "Error opening file !!", "No station linked",
                             "Not Find Help File!!", "Ladder status: Stop", "&New...", "Model select"}) {
        EXPECT_EQ(program.find(text), std::string::npos) << text;
    }
}
#endif
