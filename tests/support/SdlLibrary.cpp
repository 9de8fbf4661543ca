// Asking the SDL 1.2 library that the loader finds for its version.
#include "SdlLibrary.h"

#include <dlfcn.h>

namespace {

const int kFirstCompatPatch = 50;

// SDL_version's layout.
struct Version {
    unsigned char major;
    unsigned char minor;
    unsigned char patch;
};

} // namespace

bool onSdl12Compat()
{
    // Already loaded in a test that links SDL; the same search a child process would make in
    // one that does not. Never closed: unloading SDL under a running test is asking for trouble.
    void* library = dlopen("libSDL-1.2.so.0", RTLD_NOW | RTLD_GLOBAL);
    if (library == nullptr) {
        return false;
    }
    using LinkedVersion = const Version* (*)();
    auto linkedVersion = reinterpret_cast<LinkedVersion>(dlsym(library, "SDL_Linked_Version"));
    return linkedVersion != nullptr && linkedVersion()->patch >= kFirstCompatPatch;
}
