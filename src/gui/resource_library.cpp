/*
 * Loads the resource tables from a shared library at run time, or takes tables already linked in,
 * and makes them the source of the program's text lookup. Both loaders check the exported table's
 * magic and format version. Only then does AttachResourceTables store the pointer and install
 * LookupText. Until tables are attached, Resources returns an empty, value-initialised table and
 * every lookup yields null.
 */
#include "gui/resource_library.h"

#include "model/res_text.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace gui {

namespace {
// Not owned. The library is never unloaded, so a pointer into it stays valid.
const vdxres::Tables* g_tables = nullptr;

const char* LookupText(int id) { return g_tables ? vdxres::FindString(*g_tables, id) : nullptr; }
} // namespace

#ifdef _WIN32
// Windows looks in the program's folder first.
bool LoadResourceLibrary(std::string& error) {
    const HMODULE handle = ::LoadLibraryW(L"vdxres.dll");
    if (!handle) {
        // The message includes the system error code.
        error = "vdxres.dll: cannot be loaded (error " + std::to_string(::GetLastError()) + ")";
        return false;
    }
    auto* tables = reinterpret_cast<const vdxres::Tables*>(::GetProcAddress(handle, "kelmora_vdxres"));
    if (!tables) {
        error = "vdxres.dll: no resource tables";
        return false;
    }
    // Tables with another layout are refused rather than read.
    if (tables->magic != vdxres::kMagic || tables->formatVersion != vdxres::kFormatVersion) {
        error = "vdxres.dll: resource tables of another format";
        return false;
    }
    AttachResourceTables(tables);
    return true;
}
#else
bool LoadResourceLibrary(std::string& error) {
    void* handle = dlopen("libvdxres.so", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror holds the loader's reason. A generic message covers the case where it gives
        // none.
        const char* why = dlerror();
        error = why ? why : "libvdxres.so: cannot be loaded";
        return false;
    }
    auto* tables = static_cast<const vdxres::Tables*>(dlsym(handle, "kelmora_vdxres"));
    if (!tables) {
        const char* why = dlerror();
        error = why ? why : "libvdxres.so: no resource tables";
        return false;
    }
    if (tables->magic != vdxres::kMagic || tables->formatVersion != vdxres::kFormatVersion) {
        error = "libvdxres.so: resource tables of another format";
        return false;
    }
    AttachResourceTables(tables);
    return true;
}
#endif

void AttachResourceTables(const vdxres::Tables* tables) {
    g_tables = tables;
    SetTextLookup(&LookupText);
}

const vdxres::Tables& Resources() {
    // A value-initialised table, so callers need no null check.
    static const vdxres::Tables empty{};
    return g_tables ? *g_tables : empty;
}

} // namespace gui
