// Which SDL 1.2 library the loader finds: the classic one or sdl12-compat (SDL 1.2 on SDL 2).
#pragma once

// True when "libSDL-1.2.so.0", as the loader resolves it for this process and its children, is
// sdl12-compat; it reports versions from 1.2.50 on, the classic library 1.2.15.
bool onSdl12Compat();
