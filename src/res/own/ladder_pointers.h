// Numbers of the ladder window's pointer shapes and cell pictures (drawn in res/own).
#pragma once

namespace lpointer {
constexpr int Plain = 1;          // over the grid without a tool
// Tool t (1..14) over a cell where it applies: FirstTool + t - 1.
constexpr int FirstTool = 2;
// Contact tool t (1..9) with the kind's negate flag set: FirstNegated + t - 1.
constexpr int FirstNegated = 16;
// Coil tool t (2..8, Q..F) over the coil column: FirstCoil + t - 2.
constexpr int FirstCoil = 25;
// Where the tool does not apply: contact tools, wire and link, delete, insert tools, any other.
constexpr int RefusedContact = 32, RefusedWire = 33, RefusedDelete = 34, RefusedInsert = 35,
              Refused = 36;
constexpr int Count = 36;
} // namespace lpointer

inline constexpr const char* kPictureTealCell = "288";
inline constexpr const char* kPictureWhiteCell = "289";

namespace own {
// Registers pointers 1..36 and the two cell pictures.
void RegisterLadderPictures();
}
