// Shared declarations of the resource library's table sources (not exported).
#pragma once

#include "res/vdxres_format.h"

namespace vdxres::data {
extern const StringEntry kStrings[];
extern const int kStringCount;
extern const Menu kMenus[];
extern const int kMenuCount;
extern const Dialog kDialogs[];
extern const int kDialogCount;
extern const Picture kPictures[];
extern const int kPictureCount;
} // namespace vdxres::data
