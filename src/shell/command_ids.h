// The ids of the menu commands and tool-bar buttons, as the resource menus number them.
#pragma once

namespace cmd {
constexpr int New = 101, Open = 102, Save = 103, SaveAs = 104, PrintTitle = 105,
              PrintPreview = 106, Print = 107, Exit = 108, ComparePopup = 109,
              CompareInverterDefault = 110, CompareFileFile = 111, CompareFilesDefault = 112;
constexpr int StationTitle = 201, ClearProgram = 202, Symbol = 205, ClearComments = 206, Undo = 207,
              Redo = 208;
constexpr int Monitor = 301, Simulator = 302, Run = 303, Stop = 304, Read = 305, Write = 306,
              LadderClear = 307, Link = 308, Quit = 309, PasswordPopup = 310, PasswordSet = 311,
              PasswordClear = 312;
constexpr int IoStatus = 401, InverterStatus = 402, Capacity = 403, Find = 404, Replace = 405,
              LadderToolbar = 406, InputTool = 407, AnalogTool = 408, EncoderTool = 409;
// Added to the View menu by the frame.
constexpr int BusTraffic = 410, BusTrafficSeparator = 411;
constexpr int FirstLadderTool = 502, LastLadderTool = 515;
constexpr int FirstRecent = 890, LastRecent = 893, RecentSeparator = 894;
constexpr int HelpContent = 901, About = 902;
} // namespace cmd
