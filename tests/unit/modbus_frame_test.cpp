// Request frames byte for byte, the reply check, word decoding and the parameter register table.
#include "link/comm_pg.h"
#include "link/modbus_frame.h"
#include "link/register_map.h"
#include "model/res_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#ifdef _WIN32
// The C runtime of Windows sets its environment another way.
int setenv(const char* name, const char* value, int) { return _putenv_s(name, value); }
// On Windows an empty value given to _putenv_s removes the variable, so it serves as unsetenv
// here.
int unsetenv(const char* name) { return _putenv_s(name, ""); }
#endif

namespace {
// Copies the frame's text so it can be sliced and compared as a std::string.
std::string Text(const RequestFrame& f) { return std::string(f.View()); }
#ifdef _WIN32
// The device a port number maps to with no override set: COMn on Windows and /dev/ttyS(n-1)
// elsewhere, so port 1 is ttyS0.
std::string SerialDevice(int port) { return "\\\\.\\COM" + std::to_string(port); }
#else
std::string SerialDevice(int port) { return "/dev/ttyS" + std::to_string(port - 1); }
#endif

// Independent of ComputeLrc: the bytes of a frame, LRC included, sum to 0 modulo 256.
bool LrcBalances(const std::string& frame) {
    unsigned sum = 0;
    // Starts after the colon and stops before CR LF, adding each two-digit hex byte, LRC pair
    // included.
    for (std::size_t i = 1; i + 2 < frame.size(); i += 2) sum += std::stoul(frame.substr(i, 2), nullptr, 16);
    return (sum & 0xFF) == 0;
}

// A reply frame with a right LRC from its hex body.
std::string Reply(const std::string& body) {
    // Adds the body bytes and appends their two's complement as two upper-case hex digits: 01 03
    // 02 00 DC sums to 0xE2, so the LRC is 1E.
    unsigned sum = 0;
    for (std::size_t i = 0; i < body.size(); i += 2) sum += std::stoul(body.substr(i, 2), nullptr, 16);
    char lrc[3];
    std::snprintf(lrc, sizeof lrc, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
    return ":" + body + lrc + "\r\n";
}
}  // namespace

TEST(ModbusFrame, OneWordAtRegister87OfStationOneIsExact) {
    // 01+03+00+87+00+01 is 0x8C, and 0x100 - 0x8C = 0x74, the pair before CR LF.
    EXPECT_EQ(Text(ReadVersion(1)), ":010300870001" "74" "\r\n");
    EXPECT_EQ(ComputeLrc(std::array<std::uint8_t, 6>{0x01, 0x03, 0x00, 0x87, 0x00, 0x01}.data(), 6), 0x74);
}

TEST(ModbusFrame, CatalogueRequestsCarryTheirRegistersAndBalance) {
    std::array<std::uint16_t, kLadderBlockWords> block{};
    // Word i is 0x1000*i + 0xAB, so each word's position can be read off the frame body.
    for (int i = 0; i < kLadderBlockWords; ++i) block[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(0x1000 * i + 0xAB);
    // Parameter 5-7 reads register 0x3D while 5-8 writes 0x3C, the same out-of-order pair as in
    // the register table below.
    struct Case {
        RequestFrame frame;
        const char* body;  // between ':' and the LRC
    } cases[] = {
        {ProbeStation(10), "0A080000A537"},
        {ReadRunState(1), "010303300001"},
        {RunLadder(254), "FE0603300001"},
        {StopLadder(1), "010603300000"},
        {ClearLadder(1), "010603310001"},
        {ReadHorsepowerCode(1), "010300860001"},
        {ReadPassword(1), "010300980001"},
        {WritePassword(1, 0), "010600980000"},
        {ReadParameter(1, {0, 5}), "010300050003"},
        {ReadParameter(1, {5, 7}), "0103003D0001"},
        {WriteParameter(1, {5, 8}, 1234), "0110003C00010204D2"},
        {ReadFrequencyLimits(1), "010300180002"},
        {ReadInputFunctions(1), "010300350007"},
        {ReadRelayFunctions(1), "0103004F0002"},
        {ReadCommandWord(3), "030301010001"},
        {SendCommandWord(3, 0x0021), "03100101000102" "0021"},
        {WriteFrequencyCommand(1, 6000), "010601021770"},
        {ReadDriveStatus(1), "010301200003"},
        {ReadLiveValues(1), "01030123000C"},
        {ReadContactStatus(1), "010302FC0008"},
        {ForceInputs(1, 0x7F00), "010602FD7F00"},
        {ForceAuxRelays(1, 0xFF7F), "01060300FF7F"},
        {ReadTimerValue(1, 8), "0103028A0002"},
        {ReadCounterValue(1, 4), "0103029B0001"},
        {ReadEncoderValue(1, 4), "010302BF0001"},
        {ReadLadderBlock(1, 10), "0103025A000A"},
        {WriteLadderBlock(1, 2, block),
         "0110020A000A14" "00AB10AB20AB30AB40AB50AB60AB70AB80AB90AB"},
        {ReadFunctionBlock(1, FunctionBlockKind::ControlBlock, 8, 0, 6), "010302F60006"},
        {ReadFunctionBlock(1, FunctionBlockKind::AnalogCompare, 1, 0, 3), "010302C00003"},
    };
    for (const Case& c : cases) {
        std::string t = Text(c.frame);
        SCOPED_TRACE(t);
        ASSERT_GE(t.size(), 7u);
        // The body is what lies between the colon and the two LRC digits plus CR LF, hence size -
        // 5 characters from position 1.
        EXPECT_EQ(t.substr(1, t.size() - 5), c.body);
        EXPECT_EQ(t.front(), ':');
        EXPECT_EQ(t.substr(t.size() - 2), "\r\n");
        EXPECT_TRUE(LrcBalances(t));
        EXPECT_EQ(c.frame.length, static_cast<int>(t.size()));
    }
    // 17 is the colon, 12 body digits, 2 LRC digits and CR LF; the write frames reach 23 and 59
    // through their byte count and data.
    EXPECT_EQ(ReadVersion(1).length, 17);
    EXPECT_EQ(WriteParameter(1, {0, 0}, 1).length, 23);
    EXPECT_EQ(WriteLadderBlock(1, 1, block).length, 59);
    // Station reads the address back out of the frame, station 0 included.
    EXPECT_EQ(ReadVersion(0).Station(), 0);
    EXPECT_EQ(ReadVersion(200).Station(), 200);
}

TEST(ModbusFrame, ReplyCheckOrdersLengthDigitsLrcThenException) {
    std::string good = Reply("01030200DC");
    // In these rows a reply is never both a bad frame and an exception, and the station and
    // function code are not compared with any request.
    struct Case {
        std::string reply;
        bool badFrame;
        bool exception;
    } cases[] = {
        {good, false, false},
        {":01030200dc1E\r\n", true, false},  // lower case, though its value would balance
        {":01030200DC1F\r\n", true, false},  // LRC off by one
        {":0103020GDC1E\r\n", true, false},  // not a hex digit
        {":01FE\r\n", true, false},          // shorter than 9
        {"", true, false},
        {Reply("018352"), false, true},
        {Reply("019051"), false, true},
        {Reply("0203020000"), false, false},  // another station passes
        {Reply("0106000100FF"), false, false},  // another function passes
        {":018352" "2B" "\r\n", true, false},  // an exception with a wrong LRC is only a bad frame
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        ReplyCheck r = CheckReply(c.reply.data(), static_cast<int>(c.reply.size()));
        EXPECT_EQ(r.badFrame, c.badFrame);
        EXPECT_EQ(r.exception, c.exception);
    }
}

TEST(ModbusFrame, WordsDecodeDigitByDigit) {
    std::string r = Reply("01030617700000FFFF");
    // The byte count sits at character 5, and word 0 starts at character 7: 1770, then 0000, then
    // FFFF.
    EXPECT_EQ(DecodeByteAt(r.data(), static_cast<int>(r.size()), 5), 6);
    EXPECT_EQ(DecodeWord(r.data(), static_cast<int>(r.size()), 0), 0x1770);
    EXPECT_EQ(DecodeWord(r.data(), static_cast<int>(r.size()), 2), 0xFFFF);
    std::string lower = ":0103021a2b00\r\n";  // 'a' and 'b' count as 0
    EXPECT_EQ(DecodeWord(lower.data(), static_cast<int>(lower.size()), 0), 0x1020);
    // Beyond the reply nothing is read.
    EXPECT_EQ(DecodeWord(r.data(), 9, 0), 0x1700);
    EXPECT_EQ(DecodeWord(nullptr, 0, 0), 0);
    std::string ex = Reply("018353");
    // The byte after the function byte 0x83 is the exception code.
    EXPECT_EQ(ExceptionCode(ex.data(), static_cast<int>(ex.size())), 0x53);
}

TEST(ParameterRegisters, TableWithItsOutOfOrderCodes) {
    struct Case {
        ParameterCode code;
        int reg;
    } cases[] = {
        {{0, 0}, 0},    {{0, 8}, 8},     {{1, 0}, 9},     {{2, 3}, 20},    {{2, 4}, 153},   {{2, 5}, 21},
        {{2, 8}, 154},  {{3, 0}, 0x18},  {{3, 22}, 46},   {{3, 23}, 144},  {{3, 29}, 150},  {{4, 5}, 52},
        {{4, 6}, 157},  {{5, 0}, 0x35},  {{5, 6}, 59},    {{5, 7}, 61},    {{5, 8}, 60},    {{5, 9}, 151},
        {{5, 10}, 158}, {{5, 11}, 159},  {{8, 2}, 0x4F},  {{9, 15}, 98},   {{12, 6}, 123},  {{12, 7}, 155},
        {{12, 8}, 156}, {{13, 0}, 124},  {{14, 4}, 133},  {{15, 0}, 0x86}, {{15, 1}, 0x87}, {{15, 2}, 136},
        {{15, 3}, 139}, {{15, 6}, 142},  {{3, 30}, 0},    {{16, 0}, 0},    {{-1, 0}, 0},
    };
    // Group 5 goes 59, 61, 60 for codes 6, 7 and 8, then 151 for code 9; unknown codes, such as
    // 3-30, group 16 or group -1, give register 0.
    for (const Case& c : cases) EXPECT_EQ(ParameterRegister(c.code), c.reg) << CodeName(c.code);

    std::set<int> regs;
    // Each code in the read order must own a distinct register, and ParameterAtRegister must map
    // that register back to the code.
    for (ParameterCode c : ParameterReadOrder()) {
        int r = ParameterRegister(c);
        EXPECT_TRUE(regs.insert(r).second) << "register " << r << " twice";
        EXPECT_EQ(ParameterAtRegister(r), c);
    }
    // These registers belong to no parameter and map back to group -1.
    for (int free : {137, 138, 143, 152}) {
        EXPECT_EQ(regs.count(free), 0u) << free;
        EXPECT_EQ(ParameterAtRegister(free).group, -1);
    }
}

TEST(ParameterRegisters, ReadAndWriteOrders) {
    const auto& read = ParameterReadOrder();
    // The read order matches PositionToCode position by position.
    for (int i = 0; i < kParameterReadCount; ++i) EXPECT_EQ(read[static_cast<std::size_t>(i)], PositionToCode(i));
    const auto& write = ParameterWriteOrder();
    // The write order runs from 0-0 to 15-5, has 14-4 at position 143 and leaves out group 13
    // entirely.
    EXPECT_EQ(write.front(), (ParameterCode{0, 0}));
    EXPECT_EQ(write[143], (ParameterCode{14, 4}));
    EXPECT_EQ(write.back(), (ParameterCode{15, 5}));
    for (ParameterCode c : write) EXPECT_NE(c.group, 13);
}

TEST(ExceptionCodes, MessagesForTheDrivesFiveCodesOnly) {
    EXPECT_EQ(LoadString(ExceptionMessageId(0x51)), "Function Code Error !");
    EXPECT_EQ(LoadString(ExceptionMessageId(0x52)), "Address Error !");
    EXPECT_EQ(LoadString(ExceptionMessageId(0x53)), "Data Amount Error !");
    EXPECT_EQ(LoadString(ExceptionMessageId(0x54)), "Data Over Range !");
    EXPECT_EQ(LoadString(ExceptionMessageId(0x55)), "Write Mode Error !");
    // Any code outside 0x51 to 0x55, including the standard Modbus codes 01 to 04, has no message
    // and gives id 0.
    for (int code : {0x00, 0x01, 0x04, 0x50, 0x56, 0xFF}) EXPECT_EQ(ExceptionMessageId(static_cast<std::uint8_t>(code)), 0);
}

TEST(SerialPort, PortNamesMapToDevices) {
    ::unsetenv("KELMORA_COM2");
    // With the port's environment variable unset, the platform device is used; once it is set, its
    // value becomes the path.
    EXPECT_EQ(PortDevicePath(1 + 1), SerialDevice(2));
    ::setenv("KELMORA_COM2", "/tmp/some-pty", 1);
    EXPECT_EQ(PortDevicePath(2), "/tmp/some-pty");
    ::unsetenv("KELMORA_COM2");
    EXPECT_EQ(PortDevicePath(8), SerialDevice(8));
    // Ports outside 1 to 8 map to no path.
    EXPECT_EQ(PortDevicePath(0), "");
    EXPECT_EQ(PortDevicePath(9), "");
}

TEST(SerialPort, FailuresToOpenAndToSetUp) {
    CommPg comm;
    ::setenv("KELMORA_COM8", "/nonexistent/kelmora-port", 1);
    // OpenPort separates a path that will not open from one that opens but cannot be set up as a
    // serial line.
    EXPECT_EQ(comm.OpenPort(8, LinkSettings{}), OpenPortResult::OpenFailed);
    // Something that opens but is no serial line.
    std::string file = ::testing::TempDir() + "kelmora-not-a-port";
    std::ofstream(file) << "x";
    ::setenv("KELMORA_COM8", file.c_str(), 1);
    EXPECT_EQ(comm.OpenPort(8, LinkSettings{}), OpenPortResult::SetupFailed);
    // After a failed setup the port stays closed and no reader can start.
    EXPECT_FALSE(comm.IsOpen());
    EXPECT_FALSE(comm.StartReader());
    ::unsetenv("KELMORA_COM8");
    // Port 9 has no device path, so opening it fails.
    EXPECT_EQ(comm.OpenPort(9, LinkSettings{}), OpenPortResult::OpenFailed);
    // Transact without a port is a time-out at once, never a hang.
    comm.Send(ReadVersion(1), 3);
    // The send's status records the time-out.
    EXPECT_TRUE(comm.Status().timedOut);
}
