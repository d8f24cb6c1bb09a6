#include "loaded_on_use/on_use.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace divez::on_use {

void* Function(const char* library, const char* name)
{
    // dlopen hands back the library already loaded under this name (by a
    // Qt plugin that links it, or an earlier call), so every caller shares
    // one copy of its state.
    void* handle = dlopen(library, RTLD_LAZY | RTLD_LOCAL);
    void* function = handle ? dlsym(handle, name) : nullptr;
    if (!function) {
        const char* cause = dlerror();
        std::fprintf(stderr,
                     "ライブラリ %s（%s）を読み込めないため、終了します。"
                     "パッケージを入れ直してください。\n%s\n",
                     library, name, cause ? cause : "");
        std::abort();
    }
    return function;
}

}  // namespace divez::on_use
