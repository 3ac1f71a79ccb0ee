#pragma once
// A probe of the start-up for the start-up benchmark (bench/bench_arranque.cpp). It does nothing
// unless QUELVARA_SONDA_ARRANQUE is set; then it prints on standard output, with the time of the
// system's monotonic clock in nanoseconds:
//
//     sonda expuesta <ns>            the first top-level window was first exposed (mapped, visible)
//     sonda dibujada <name> <ns>     the widget named <name>, or one inside it, was first painted
//                                    and its window flushed
//
// for each <name> in the variable's comma-separated list of object names.

// Installs the probe into the application when the variable asks for it. Call once, after the
// QApplication is made.
void instalarSondaArranque();
