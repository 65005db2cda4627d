// Numbers of the resource library's strings, for the code that loads them.
//
// The first group of each family names texts that have had a fixed number from the start; the
// second group ("placed") lists the texts that came without a number and were given a free id of
// their family (or, when the family's range was full, the next free ids above it: 1101.., 3101..,
// 5101.., 7101.., 9002..). Keep this file the one table of those placements: the string table in
// lib/strings.cpp must hold exactly these texts at these ids.
#pragma once

namespace res {

// ---- 1001..1054 document, file, status bar and shell ----------------------------------------
constexpr int kStrLadderStatusStop = 1001;    // "Ladder status: Stop"
constexpr int kStrSaveFileQuestion = 1002;    // "Do You Want To Save File ?"
constexpr int kStrMessageBox = 1003;          // "Message Box"
constexpr int kStrSaveQuestion = 1004;        // "Do You Want To Save ?"
constexpr int kStrHitMessage = 1005;          // "Hit Message"
constexpr int kStrOpenFilter = 1006;          // "VELDRIX Files (*.vdx;*.cmp;*.plc)|...": four pairs
constexpr int kStrFileOpenTitle = 1007;       // "File Open Dialog " (trailing blank)
constexpr int kStrFileDialogErrorCode = 1008; // "Number #%1 Error Occurred."
constexpr int kStrFileOpenError = 1009;       // "File Open Dialog Error"
constexpr int kStrErrorOpeningFile = 1010;    // "Error opening file !!"
constexpr int kStrErrorMessage = 1011;        // "Error Message"
constexpr int kStrFileSaveAsTitle = 1012;     // "File Save As Dialog " (trailing blank)
constexpr int kStrFileNameTooLong = 1013;     // "The File Name is Too Long!(Max=255)"
constexpr int kStrFileSaveAsError = 1014;     // "File Save As Dialog Error"
// "Error opening file !!\n\nIt is not VELDRIX(Ver 1.1)'s ..."
constexpr int kStrNotOurFileFormat = 1015;
constexpr int kStrMessage = 1016;           // "Message"
constexpr int kStrLadderStatusRun = 1018;   // "Ladder status: Run"
constexpr int kStrSimulatorAutoStop = 1020; // "Simulator I/O Will Auto Stop..."
constexpr int kStrModelPane = 1025;         // "Model:%s"
constexpr int kStrLadderTools = 1032;       // "Ladder Tools"
// "This folder is old version !!..." (up to 300 characters)
constexpr int kStrOldParameterFile = 1033;
constexpr int kStrPrintPreview = 1034;      // "Print Preview"
constexpr int kStrNoStationLinked = 1039;   // "No station linked"
constexpr int kStrInverterParameter = 1040; // "Inverter parameter"
constexpr int kStrPlcLadder = 1041;         // "PLC Ladder"
constexpr int kStrLadderFilter = 1042;      // "Ladder File (*.plc)|*.plc"
constexpr int kStrParameterFilter = 1043;   // "Parameter File (*.vdx)|*.vdx"
constexpr int kStrCompareFilter = 1044;     // "Compare File (*.cmp)|*.cmp"
constexpr int kStrLinking = 1045;           // "Linking"
constexpr int kStrStation = 1047;           // "Station"
constexpr int kStrOfflineEdit = 1048;       // "Offline Edit"
constexpr int kStrOnlineEdit = 1049;        // "Online Edit"
constexpr int kStrHelpFileMissing = 1054;   // "Not Find Help File!!"
// placed
constexpr int kStrFrameCaption = 1017;   // "VELDRIX KELMORA Ver:1.1 " (trailing blank)
constexpr int kStrNoneFileName = 1019;   // "None.xxx" (file pane before the first document)
constexpr int kStrVersionUnknown = 1021; // "Ver: x.xx"
constexpr int kStrNoModel = 1022;        // " xxxxxx xx x" (fills "Model:%s" when no model is known)
constexpr int kStrStationPane = 1023;    // "%s   %03d" ("Linking", station number)
constexpr int kStrSetTimerError = 1024;  // "PC System to SetTimer(0x2390) error"
constexpr int kStrPcError = 1026;        // "PC error"
constexpr int kStrRecentItemAtStart = 1027; // "&%d. %s%c%s" (entry, folder, path separator, name)
constexpr int kStrRecentItemRebuilt = 1028; // "&%d %s%c%s" (no full stop; after a save)
constexpr int kStr50Hz = 1029;              // "50 Hz"
constexpr int kStr60Hz = 1030;              // "60 Hz"
constexpr int kStrEditorTitle = 1031;       // "Editor"
constexpr int kStrNewLadderName = 1035;     // "None.plc"
constexpr int kStrNewParameterName = 1036;  // "None.vdx"
constexpr int kStrNewCompareName = 1037;    // "None.cmp"
constexpr int kStrStationHeading = 1038;    // "%s_%03d" ("Station", number: Station_003)
constexpr int kStrStationCaption = 1046;    // "%s: %03d-%s" ("Station", number, description)
constexpr int kStrReplaceFileQuestion = 1050; // "%s already exists.\nDo you want to replace it?"
constexpr int kStrLadderNamePattern = 1051;    // "%s.plc" (a read turns the document into a ladder)
constexpr int kStrParameterNamePattern = 1052; // "%s.vdx" (a read turns it into parameters)
constexpr int kStrDocumentOffDrive = 1053;     // "The open document no longer matches the drive %s_%03d."
constexpr int kStrLadderStatusUnknown = 1130; // "Ladder status: ?"
constexpr int kStrFileReadOnly = 1101;         // "The file is read-only; it was not replaced."

// ---- 2001..2017 progress texts of read and write ---------------------------------------------
constexpr int kStrReadLadder = 2001;      // "Read Ladder ....."
constexpr int kStrReadTimer = 2002;       // "Read Timer Function..."
constexpr int kStrReadCounter = 2003;     // "Read Counter Function..."
constexpr int kStrReadAnalog = 2004;      // "Read Analog Function..."
constexpr int kStrReadEncoder = 2005;     // "Read Encoder Compare Function..."
constexpr int kStrReadControl = 2006;     // "Read Control Function..."
constexpr int kStrReadParameters = 2007;  // "Read Inverter Function Parameter..."
constexpr int kStrWriteLadder = 2008;     // "Write Ladder To Module..."
constexpr int kStrWriteTimer = 2009;      // "Write Timer Function To Module..."
constexpr int kStrWriteCounter = 2010;    // "Write Counter Function To Module..."
constexpr int kStrWriteAnalog = 2011;     // "Write Analog Function To Module..."
constexpr int kStrWriteEncoder = 2012;    // "Write Encoder Compare Function To Module..."
constexpr int kStrWriteControl = 2013;    // "Write Control Function To Module..."
constexpr int kStrWriteParameters = 2014; // "Write Inverter Function Parameter To Module..."
constexpr int kStrProgressPerCode = 2015; // "%s, %d-%02d" (title, group, index)
constexpr int kStrProgressStation = 2016; // "%s_%03d ... ... ..." ("Station", number)

// ---- 3001..3021 protocol errors, password and communication messages -------------------------
constexpr int kStrFunctionCodeError = 3001;  // "Function Code Error !" (exception 0x51)
constexpr int kStrAddressError = 3002;       // "Address Error !" (0x52)
constexpr int kStrDataAmountError = 3003;    // "Data Amount Error !" (0x53)
constexpr int kStrDataOverRange = 3004;      // "Data Over Range !" (0x54)
constexpr int kStrWriteModeError = 3005;     // "Write Mode Error !" (0x55)
constexpr int kStrError = 3006;              // "Error" (caption of the exception messages)
constexpr int kStrHorsepowerMismatch = 3010; // "INV Parameter 15-00: Drive Horsepower Code Error !"
constexpr int kStrCommunicationMessage = 3011; // "Communication Message"
constexpr int kStrRun = 3017;                  // "RUN"
constexpr int kStrStop = 3018;                 // "STOP"
constexpr int kStrForward = 3019;              // "FWD >>"
constexpr int kStrReverse = 3020;              // "REV <<"
// placed
constexpr int kStrPortOpenFail = 3007;         // "COM%d Port is open fail"
constexpr int kStrLinkProtocolFail = 3008;     // "Link Protocol fail"
constexpr int kStrThreadOpenFail = 3009;       // "Thread is open fail"
constexpr int kStrPasswordError = 3012;        // "Password Error!!"
constexpr int kStrSelectStationCaption = 3013; // "%s (%s)" ("Select Station", what for)
constexpr int kStrSelectStation = 3014;        // "Select Station"
constexpr int kStrSetPassword = 3015;          // "Set Password"
constexpr int kStrClearPassword = 3016;        // "Clear Password"
constexpr int kStrAllStationsRange = 3021;     // "1-%d" (254: the All Stations field's start text)
constexpr int kStrVersion3Digits = 3101;       // "Ver: %c.%c%c" (version value below 1000)
constexpr int kStrVersion4Digits = 3102;       // "Ver: %c%c.%c%c" (1000..9999)
constexpr int kStrVersion5Digits = 3103;       // "Ver: %c%c%c.%c%c" (from 10000)
constexpr int kStrReadProgramQuestion = 3104;  // "Do You Want To Read Program From Module ?"
constexpr int kStrStationCommError = 3105;     // "%s\n%s: %03d" (error text, "Station", number)
constexpr int kStrCommunicationError = 3106;   // "Communication Error !!"
// The detail line of the link messages (port, station, what the line did).
constexpr int kStrDeviceReason = 3107;         // "%s: %s" (device path, system's reason)
constexpr int kStrStationNoAnswer = 3108;      // "Station %03d did not answer (%d attempts)."
constexpr int kStrStationBadChecksum = 3109;   // "Station %03d: the reply failed its checksum ..."
constexpr int kStrStationDoubled = 3110;       // "Station %03d: a reply came twice or too late; ..."
constexpr int kStrEnablePlcHint = 3111;        // "Set parameter 1-00 ... to 3 to enable the PLC ladder."
constexpr int kStrLinkAborted = 3112;          // "Link aborted: %d of %d stations probed."
// "Ladder Clear erases the ladder program in the drive of %s_%03d.\nYES ? or NO ?"
constexpr int kStrLadderClearQuestion = 3113;
constexpr int kStrConnectionDropped = 3114;    // "%s: the connection was dropped."
// The Bus Traffic window: its caption, its View menu item, and its CSV file dialog.
constexpr int kStrBusTraffic = 3115;           // "Bus Traffic"
constexpr int kStrBusTrafficItem = 3116;       // "Bus &Traffic"
constexpr int kStrTrafficFilter = 3117;        // "Traffic List (*.csv)|*.csv"
constexpr int kStrTrafficSaveTitle = 3118;     // "Save Traffic As"
// "No station of the write answered the link (%s).\nNothing was written." (the station numbers)
constexpr int kStrWriteAllAbsent = 3121;
// What came instead of an answer, and a serial device that went away.
constexpr int kStrReplyFromOtherStation = 3170;  // "A reply from station %03d came for station %03d (%d attempts)."
constexpr int kStrReplyOtherFunction = 3171;     // "Station %03d: a reply for another function came (%d attempts)."
constexpr int kStrReplyWrongLength = 3172;       // "Station %03d: a reply of the wrong length came (%d attempts)."
constexpr int kStrReplyNoLineEnd = 3173;         // "Station %03d: the reply ended without CR LF (%d attempts)."
constexpr int kStrDeviceVanished = 3174;         // "%s: the device went away."
// The password commands say what they did; the first password is typed twice.
constexpr int kStrPasswordSetLine = 3190;     // "Station %03d: the password is set."
constexpr int kStrPasswordClearedLine = 3191; // "Station %03d: the password is cleared."
constexpr int kStrPasswordMismatch = 3193;    // "The two entries differ: the password was not set."
// The end of a write to several stations.
constexpr int kStrWriteSummaryHead = 3194;    // "Write to %d stations: %d written, %d not written."
constexpr int kStrWriteSummaryDone = 3195;    // "Written: %s"
constexpr int kStrWriteSummaryMissed = 3196;  // "Not written: %s"
constexpr int kStrWriteSummaryCaption = 3197; // "Write Summary"
// A fault code the drive's table has no name for, and a tripped station's state in the monitors.
constexpr int kStrUnknownFault = 3130;         // "Fault %d"
constexpr int kStrTripped = 3131;              // "TRIPPED"
// Ladder Run refused by a drive whose PLC is off: station, the value of 1-00, the 3111 hint.
constexpr int kStrLadderRunPlcOff = 3132;
// The status bar's line after a transfer: station, count; station alone for the ladder.
constexpr int kStrParametersReadLine = 3133;   // "Station %03d: %d parameters read."
constexpr int kStrParametersWrittenLine = 3134; // "Station %03d: %d parameters written."
constexpr int kStrLadderReadLine = 3135;       // "Station %03d: ladder program and function blocks read."
constexpr int kStrLadderWrittenLine = 3136;    // "Station %03d: ladder program and function blocks written."
// A parameter write that stopped: station, the code it stopped at, written count, total, last code.
constexpr int kStrWriteStoppedLine = 3137;
constexpr int kStrWriteStoppedFirstLine = 3138; // station, the first code: nothing written
constexpr int kStrLinkedListLine = 3139;       // "Linked: %d of %d stations answered (%s)."
constexpr int kStrTrendLive = 3140;            // "Live"
constexpr int kStrTrendPaused = 3141;          // "Paused - still recording"
constexpr int kStrTrendStopped = 3142;         // "Stopped - the monitor is closed"
// The parameter list's mark beside a value read from a drive outside the parameter's range.
constexpr int kStrOutOfRangeMark = 3143;       // "!"
constexpr int kStrOutOfRangeTip = 3144;        // "%s: the drive holds %s, outside %s"
// A link to a list of stations that some of them did not answer: the 3139 line, the stations left out.
constexpr int kStrLinkedListMissed = 3150;
// A printout the printer (or its file) did not take.
constexpr int kStrPrintNotStarted = 3151;
// An analog comparator in Hz cannot be scaled while the drive's 3-00 reads 0: the block number.
constexpr int kStrComparatorNoUpperLimit = 3180;

// ---- 5001..5054 contact and coil dialog texts, function block modes, range errors ------------
constexpr int kStrDoubleUsed = 5003;  // "Double Used !!"
constexpr int kStrSelectLabel = 5043; // "Select:"
constexpr int kStrOverRange = 5050;   // "Over Range !!\n\n"
constexpr int kStrCodeLabel = 5051;   // "Code:"
constexpr int kStrRangeValue = 5052;  // "Range Value:"
// placed
constexpr int kStrContactNumberOverRange = 5001; // "Select Contact NO.\nOver Range !!"
constexpr int kStrCoilNumberOverRange = 5002;    // "Select Coil NO.\nOver Range !!"
constexpr int kStrRange1To7 = 5004;              // "(1~7)"
constexpr int kStrRange1To2 = 5005;              // "(1~2)"
constexpr int kStrRange1ToF = 5006;              // "(1~9,A,B,C,D,E,F)"
constexpr int kStrRange1To8 = 5007;              // "(1~8)"
constexpr int kStrRange1To4 = 5008;              // "(1~4)"
constexpr int kStrRange1To3 = 5009;              // "(1~3)"
constexpr int kStrNoMode = 5010;                 // "   No Mode   "
constexpr int kStrTimerMode1 = 5011;   // "On-delay timer mode 1" .. 5017 "Flash timer mode 3"
constexpr int kStrCounterMode1 = 5018; // "Counter without overtaking and without power ..." .. 5021
constexpr int kStrAnalogMode1 = 5022;  // "Current value <= Reference value Lower limit" .. 5024
constexpr int kStrEncoderMode1 = 5025; // "Encoder Compare(A1/C >= A2)", 5026 "...(A1/C <= A2)"
constexpr int kStrTimeBase01Sec = 5027;      // "0.1Sec"
constexpr int kStrTimeBase1Sec = 5028;       // "1 Sec"
constexpr int kStrTimeBase1Min = 5029;       // "1 Min"
constexpr int kStrUnitSec = 5030;            // "Sec"
constexpr int kStrUnitMin = 5031;            // "Min"
constexpr int kStrColumnOn = 5032;           // "On" (flash timer mode 3, first column)
constexpr int kStrColumnOff = 5033;          // "Off"
constexpr int kStrFormatVolt = 5034;         // "Volt."
constexpr int kStrFormatAmp = 5035;          // "Amp."
constexpr int kStrFormatFreq = 5036;         // "Freq."
constexpr int kStrFormatScale = 5037;        // "Scale"
constexpr int kStrUnitHz = 5038;             // "Hz"
constexpr int kStrUnitVolt = 5039;           // "V"
constexpr int kStrUnitMilliamp = 5040;       // "mA"
constexpr int kStrUnitAmp = 5041;            // "A"
constexpr int kStrUnitPercent = 5042;        // "%"
constexpr int kStrAccTimeOverRange = 5044;   // "Over Range !!\n\nAcceleration time: 0.1~3600.0 sec"
constexpr int kStrDecTimeOverRange = 5045;   // "Over Range !!\n\nDeceleration time: 0.1~3600.0 sec"
constexpr int kStrFrequencyOverRange = 5046; // "Over Range !!\n\n0~650.00 Hz\n"
constexpr int kStrA2OverRange = 5047;        // "Over Range !!\n\nPreset Value(A2):0~65535\n"
constexpr int kStrCOverRange = 5048;         // "Over Range !!\n\nPreset Value(C):1~65535\n"
constexpr int kStrFactoryResetRange = 5049;  // "0,1110/1111/1112" (range text of 15-06)
constexpr int kStrLowerLimitPrefix = 5053;   // "3-01: "
constexpr int kStrUpperLimitPrefix = 5054;   // "3-00: "
constexpr int kStrHzTilde = 5101;            // " Hz ~ "
constexpr int kStrHzSuffix = 5102;           // " Hz"
constexpr int kStrTimeBaseLabel = 5103;      // "Time Base:"
constexpr int kStrUpperLowerLabel = 5104;    // "Upper/Lower:"
constexpr int kStrAccDecLabel = 5105;        // "Acc/Dec time:"
constexpr int kStrSetFreqLabel = 5106;       // "Set freq.:"
constexpr int kStrSegFreqLabel = 5107;       // "Seg freq.:"
constexpr int kStrA1CLabel = 5108;           // "A1/C"
constexpr int kStrA2Label = 5109;            // "A2"
constexpr int kStrCLabel = 5110;             // "C"
constexpr int kStrCurrentValueLabel = 5111;  // "Current value:"
constexpr int kStrPresetValueLabel = 5112;   // "Preset value:"
constexpr int kStrInputV1 = 5113;            // "V1" .. 5119 "V7"
constexpr int kStrSourceN = 5120;            // "n" (the number in the record)
constexpr int kStrArrow = 5121;              // "-->"
constexpr int kStrSlash = 5122;              // " / "
constexpr int kStrFwdRevGroup = 5123;        // "FWD/REV" (contact groups of a control block)
constexpr int kStrTerminalControlGroup = 5124; // "Terminal Control"
constexpr int kStrDirectionSetGroup = 5125;    // "Direction Set" (counter, encoder comparator)
constexpr int kStrResetInputGroup = 5126;      // "Reset Input"
constexpr int kStrColumnT1 = 5127;             // "T1" (timer columns outside flash mode 3)
constexpr int kStrColumnT2 = 5128;             // "T2"
constexpr int kStrDoubleUsedTimer = 5129;      // "T%X " (coils listed after "Double Used !!")
constexpr int kStrDoubleUsedCounter = 5130;    // "C%X "
constexpr int kStrDoubleUsedAnalog = 5131;     // "G%X "
constexpr int kStrDoubleUsedEncoder = 5132;    // "H%X "
constexpr int kStrDoubleUsedControl = 5133;    // "F%X "
// "%s %s: %s is not a value a motor has; enter %s to %s." (code, name, value, lowest, highest)
constexpr int kStrNameplateRefused = 5140;
constexpr int kStrNothingWritten = 5141; // "Nothing was written to any drive."

// ---- 6001..6024 paste, find, replace and write messages --------------------------------------
constexpr int kStrInputDataError = 6011; // "Input '%s' Data Error !!"
// "Input '%s' Data Error !!\n\nValue is not range %c to %c."
constexpr int kStrInputRangeError = 6012;
constexpr int kStrFindFieldError = 6014;     // "Input 'Contact/Coil to Find' Data Error !!"
constexpr int kStrNewFieldError = 6015;      // "Input 'New Contact/Coil' Data Error !!"
constexpr int kStrReadOnlyParameter = 6019;  // "Only read function, can not write !!"
constexpr int kStrOnlineEditDisabled = 6020; // "Online Edit Disabled, can not write !!"
// "Parameter 15-06:\n1110: Reset the 50Hz factory setting"
constexpr int kStrReset50HzQuestion = 6021;
// "Parameter 15-06:\n1111: Reset the 60Hz factory setting"
constexpr int kStrReset60HzQuestion = 6022;
constexpr int kStrResetPlcQuestion = 6023; // "Parameter 15-06:\n1112: Reset PLC Program"
constexpr int kStrWriteMessage = 6024;     // "Write Message"
// placed
constexpr int kStrDeleteLineQuestion = 6001; // "To Delete Line %02d.\nYES ? or NO ?"
constexpr int kStrCantPaste = 6002; // "Can't Paste!! Over Range!!\n\nProgram Line Numbers ..."
constexpr int kStrContactNotFound = 6003;    // "Search Contact/Coil '%s' not found."
constexpr int kStrSymbolNotFound = 6004;     // "Search Symbol '%s' not found."
constexpr int kStrSearchMessage = 6005;      // "Search Message"
constexpr int kStrReplaceQuestion = 6006;    // "Are You Sure ? Replace '%s' with '%s'."
constexpr int kStrReplaceMessage = 6007;     // "Replace Message"
constexpr int kStrReplaceAllQuestion = 6008; // "Are You Sure ? Replace it."
constexpr int kStrCantReplace = 6009;        // "Can't Replace %s with %s in Here !!"
constexpr int kStrContinueQuestion = 6010;   // "To continue... (Yes/No)??"
// "VELDRIX module is old version!\n\nParameter 3-11 ..."
constexpr int kStrOldModuleQuestion = 6013;
constexpr int kStrNewModuleNotice = 6016; // "VELDRIX module is new version!\n\nParameter 3-11 ..."
constexpr int kStrTimeOutNextStation = 6017;  // "TIME-OUT !!\nContinue to Next Station ?"
constexpr int kStrContinueNextStation = 6018; // "Continue to Next Station ?"
constexpr int kStrParameterNotFound = 6101;   // "Search Parameter '%s' not found."

// ---- 7001..7054 printout labels ---------------------------------------------------------------
constexpr int kStrPrintTitle = 7001;        // "Title" .. 7054 "Function", see strings.cpp
constexpr int kStrPrintTimerMode1 = 7018;   // timer mode texts 7018..7024
constexpr int kStrPrintCounterMode1 = 7031; // counter mode texts 7031..7034
constexpr int kStrPrintAnalogMode1 = 7040;  // analog mode texts 7040..7042
constexpr int kStrPrintEncoderMode1 = 7048; // encoder mode texts 7048, 7049
// placed
constexpr int kStrLadderPrintJob = 7014;    // "Q640RT PLC Ladder Print Lines...."
constexpr int kStrParameterPrintJob = 7015; // "Q640RT INV Parameters Print...."
constexpr int kStrPageOfPages = 7016;       // "%1d/%d"
constexpr int kStrTimerLabel = 7101;        // "T%1X"
constexpr int kStrCounterLabel = 7102;      // "C%1X"
constexpr int kStrAnalogLabel = 7103;       // "G%1X"
constexpr int kStrEncoderLabel = 7104;      // "H%1X"
constexpr int kStrControlLabel = 7105;      // "F%1X"
constexpr int kStrPresetTenths = 7106;      // "%c%c%c.%c %s" (digits, "sec")
constexpr int kStrPresetWhole = 7107;       // "%c%c%c%c %s" (digits, "sec" or "min")
constexpr int kStrPreset1Tenths = 7108;     // "%c%c%c.%c S" (flash mode 3, first preset)
constexpr int kStrPreset1Sec = 7109;        // "%c%c%c%c S"
constexpr int kStrPreset1Min = 7110;        // "%c%c%c%c M"
constexpr int kStrPreset2Tenths = 7111;     // " %c%c%c.%c S" (second preset)
constexpr int kStrPreset2Sec = 7112;        // " %c%c%c%c S"
constexpr int kStrPreset2Min = 7113;        // " %c%c%c%c M"
constexpr int kStrResetContact = 7114;      // " %s%c%c" ("Reset:", contact)
constexpr int kStrCounterPreset = 7115;     // "%c%c%c%c %s%c%c,%s%c%c"
constexpr int kStrLimitHundredths = 7116;   // "%c%c%c.%c%c"
constexpr int kStrLimitTenths = 7117;       // "%c%c%c.%c"
constexpr int kStrLimitWhole = 7118;        // "%c%c%c%c"
constexpr int kStrEncoderPreset = 7119;     // "%c%c%c%c%c %c%c%c%c%c %s%c%c,%s%c%c"
constexpr int kStrAccDecTimes = 7120;       // "%s%c%c%c%c.%c/%c%c%c%c.%c S"
constexpr int kStrSecondFrequency = 7121;   // "/%c%c%c.%c%c"
constexpr int kStrSecondSourceV3 = 7122;    // "/V3"
constexpr int kStrSecondSourceV5 = 7123;    // "/V5"
constexpr int kStrControlContacts = 7124;   // "%s%c%c,%s%c%c" ("FWD/REV:", "TM Ctrl:")

// ---- 8001 the maker's web address, 8002..8162 parameter list ---------------------------------
constexpr int kStrMakerWebAddress = 8001;
constexpr int kStrColumnDescription = 8002;  // "Description"; 8003 "Code" .. 8006 "Setting"
constexpr int kStrFirstParameterName = 8007; // 8007 + list position

// ---- 9001.. ladder window and tool window texts -----------------------------------------------
constexpr int kStrTm2Status = 9001; // "TM2 Status:"
// placed
constexpr int kStrUsedInProgram = 9002;      // "*:Used in Prog."
constexpr int kStrCapacity = 9003;           // "Capacity:     free space."
constexpr int kStrPcModeProgram = 9004;      // "PC Mode: Program"
constexpr int kStrPcModeMonitor = 9005;      // "PC Mode: Monitor"
constexpr int kStrPcModeSimulator = 9006;    // "PC Mode: Simulator"
constexpr int kStrCoilContactLabel = 9007;   // "Coil/Contact:"
constexpr int kStrSymbolLabel = 9008;        // "Symbol:"
constexpr int kStrStatusOn = 9009;           // "*:Status On"
constexpr int kStrPaneInputsOutputs = 9010;  // "I:1234567 Q:12"
constexpr int kStrPaneRelays = 9011;         // "M:123456789ABCDEF"
constexpr int kStrPaneTimers = 9012;         // "T:12345678"
constexpr int kStrPaneCountersAnalog = 9013; // "C:1234 G:1234"
constexpr int kStrPaneEncoders = 9014;       // "H:1234"
constexpr int kStrPaneControl = 9015;        // "F:12345678"
constexpr int kStrPaneEdgeCount = 9016;      // "D:"
constexpr int kStrPaneTerminals = 9017;      // "S1 S2 S3 S4 S5 S6"
constexpr int kStrPaneAinRelays = 9018;      // "AIN   R1 R2"
// Caret lines of the simulation tools, by caret position.
constexpr int kStrAnalogCaret0 = 9019;          // "^     ", " ^    ", "  ^   " (9019..9021)
constexpr int kStrAnalogCaretAfterPoint = 9022; // "    ^ " (fourth digit, after the point)
constexpr int kStrAnalogCaretScale = 9023;      // "   ^  " (fourth digit of a Scale value)
constexpr int kStrAnalogCaretLast = 9024;       // "     ^"
constexpr int kStrEncoderCaret0 = 9025;         // " ^     " .. "     ^ " (9025..9029)
// Tool tips: the "Ladder Tools" buttons in command order 502..515 (9030..9043), then the coil
// dialog's output types "[", "^", "v", "P" (9044..9047).
constexpr int kStrFirstLadderToolTip = 9030; // "Contact I (I)" .. "Insert comment row (N)"
constexpr int kStrInputsForcibleWhen = 9050; // "Greyed inputs: inputs can be forced when 5-00 is 24 (5-00..5-06 for I1..I7)."
constexpr int kStrFirstOutputTypeTip = 9044; // "Normal: the output follows the coil's power" ..

} // namespace res
