// How every Quellmark program allocates: through jemalloc, linked in at build time, with its
// settings compiled into the program (jemalloc reads this string when the first allocation
// happens, before main; a MALLOC_CONF the user sets is applied after it).
//
// A long journal is loaded into a great many small records and large texts, and on most machines
// the cost of that is page faults: fresh memory the kernel has to clear. The heap therefore lies
// on transparent huge pages (`thp:always`, the allocator's own bookkeeping too), which loads a
// 100,000-trade journal in about two thirds of the time on a machine whose kernel gives huge
// pages only on request, the default of most distributions. Freed memory is kept for a while
// (jemalloc's default decay) so that a large change does not fault it in again at once.
//
// Nothing here runs at start and nothing is set in the environment: programs Quellmark opens (the
// browser, the file manager) start with their own allocator as the user has it.

#if defined(QM_JEMALLOC)
extern "C" {
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): jemalloc's documented hook
const char* malloc_conf = "thp:always,metadata_thp:always";
}
#endif
