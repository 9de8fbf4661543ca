// A fixed mmap threshold for glibc's malloc.
#include "app/HeapPolicy.h"

#include <cstdlib>

#ifdef __GLIBC__
#include <malloc.h>

namespace {

// glibc's own starting value, held where it starts.
const int kMappedFromBytes = 128 * 1024;

} // namespace
#endif

void keepLargeBuffersOffTheHeap()
{
#ifdef __GLIBC__
    // Setting the threshold at all is what turns glibc's adjustment of it off.
    mallopt(M_MMAP_THRESHOLD, kMappedFromBytes);
#endif
}
