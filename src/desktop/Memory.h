#pragma once

#include <malloc.h>

// Qt's repaints (the clip of a region of many rectangles) and the print
// allocate short-lived buffers from 64 kB up to ten MB. Under glibc's sliding
// threshold they come from the heap once the first big one has been freed,
// and between small long-lived blocks they fragment it: over a long lesson
// the resident memory crept up by megabytes, some 25 MB per million events.
// A fixed threshold keeps them in mappings of their own, which go back to
// the system when freed. Call before anything allocates much.
inline void keepLargeBuffersOutOfTheHeap() {
    mallopt(M_MMAP_THRESHOLD, 64 * 1024);
}
