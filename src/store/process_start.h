#pragma once
// How the program's own process is set up before it does anything else.

namespace qm {

// A long journal is loaded into a great many small records and large texts. With the heap on
// transparent huge pages that takes a fraction of the page faults and address-translation
// misses (a 10k-trade journal starts in about a third of the time on a machine whose kernel
// gives huge pages only on request, the default of most distributions). The C library reads this
// setting only when a program starts, so the program starts itself once more with it. A setting
// the user gave is left alone, nothing changes when the restart is not possible, and a program
// run under another one (a memory checker or profiler preloading its libraries, the dynamic
// loader called by hand) is not restarted, so that the tool keeps watching it.
//
// Call first thing in main(); returns only when no restart took place.
void preferHugePages(char** argv);

} // namespace qm
