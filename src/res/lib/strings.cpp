// The string table. Families: 1001.. shell, 2001.. transfers, 3001.. link, 4001.. drive models,
// 5001.. ladder dialogs, 6001.. find/replace/write, 7001.. printouts, 8001.. parameter list,
// 9001 drawing.
#include "res/lib/tables_internal.h"

namespace vdxres::data {

const StringEntry kStrings[] = {
    {1001, "Ladder status: Stop"},
    {1003, "Message Box"},
    {1010, "Error opening file !!"},
    {1011, "Error Message"},
    {1016, "Message"},
    {1025, "Model:%s"},
    {1039, "No station linked"},
    {1048, "Offline Edit"},
#include "res/lib/model_texts.inc"
#include "res/lib/parameter_names.inc"
};

const int kStringCount = sizeof(kStrings) / sizeof(kStrings[0]);

} // namespace vdxres::data
