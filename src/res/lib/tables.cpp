#include "res/lib/tables_internal.h"

using namespace vdxres;

// The one symbol the library exports; everything else stays hidden.
#ifdef _WIN32
#define KELMORA_VDXRES_EXPORT __declspec(dllexport)
#else
#define KELMORA_VDXRES_EXPORT __attribute__((visibility("default")))
#endif

extern "C" KELMORA_VDXRES_EXPORT const Tables kelmora_vdxres = {
    kMagic,           kFormatVersion,     data::kStrings,  data::kStringCount,
    data::kMenus,     data::kMenuCount,   data::kDialogs,  data::kDialogCount,
    data::kPictures,  data::kPictureCount,
};
