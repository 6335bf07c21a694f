#ifndef FREEHEAP_H
#define FREEHEAP_H

namespace FreeHeap {
// Gives the pages the heaps hold free back to the system. A burst of work
// (the day's answers all at once after a laptop's sleep) leaves a heap at
// its highest mark, free inside but kept: a program that stays for weeks
// in the tray hands it back once the burst is over.
void release();
}

#endif // FREEHEAP_H
