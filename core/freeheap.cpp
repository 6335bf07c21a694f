#include "core/freeheap.h"

#include <malloc.h>

void FreeHeap::release()
{
    // Every thread's heap, not only the main one; the pages free inside a
    // heap as well as at its top.
    malloc_trim(0);
}
