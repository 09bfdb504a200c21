#pragma once
// How the program's own process is set up before it does anything else.

namespace qm {

struct AllocatorTuning {
    // No fast bins: a decode that allocates a vector of rule checks per trade otherwise sorts the
    // small freed blocks back into the heap at every one of them. Short-lived readers want this;
    // the window keeps the C library's default.
    bool noFastBins = false;
};

// A long journal is loaded into a great many small records and large texts, and on most machines
// the cost of that is page faults: fresh memory the kernel has to clear. So the heap lies on
// transparent huge pages (a 10k-trade journal starts in about a third of the time on a machine
// whose kernel gives huge pages only on request, the default of most distributions), grows by
// 64 MB at a time and keeps up to 256 MB freed at its top for the next large change instead of
// handing it back and faulting it in again.
//
// The C library reads these settings only when a program starts, so the program starts itself
// once more with them. A setting the user gave is left alone, nothing changes when the restart is
// not possible, and a program run under another one (a memory checker or profiler preloading its
// libraries, the dynamic loader called by hand) is not restarted, so that the tool keeps watching
// it.
//
// Call first thing in main(); returns only when no restart took place.
void tuneMemoryAllocator(char** argv, AllocatorTuning tuning = {});

} // namespace qm
