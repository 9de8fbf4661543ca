// How the C library's heap treats the large buffers of the OpenGL driver.
#pragma once

// Called once, first thing in main: from then on every allocation of 128 KiB or more gets a
// mapping of its own, which goes back to the system when it is freed.
//
// The software OpenGL driver (Mesa) replaces its 512 KiB vertex buffer every second or two of
// play, and its 1 MiB upload buffer once a minute or so. glibc raises its threshold for such
// mappings to the size of the largest one freed, so after the first upload buffer goes, the
// vertex buffers come from the heap; the driver's 64 KiB scratch blocks settle in the holes they
// leave, each new vertex buffer lands higher, and the heap grows by megabytes that never come
// back. A fixed threshold keeps glibc from moving it. With another C library this does nothing.
void keepLargeBuffersOffTheHeap();
