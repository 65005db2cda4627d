#include "res/lib/tables_internal.h"

using namespace vdxres;

extern "C" __attribute__((visibility("default"))) const Tables kelmora_vdxres = {
    kMagic,           kFormatVersion,     data::kStrings,  data::kStringCount,
    data::kMenus,     data::kMenuCount,   data::kDialogs,  data::kDialogCount,
    data::kPictures,  data::kPictureCount,
};
