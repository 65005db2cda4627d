// For the tools without windows (cli, emulator, tests): the resource tables are linked in, so the
// texts come straight from them.
#pragma once

#include "model/res_text.h"
#include "res/vdxres_format.h"

inline void UseLinkedResources() {
    SetTextLookup([](int id) { return vdxres::FindString(kelmora_vdxres, id); });
}
