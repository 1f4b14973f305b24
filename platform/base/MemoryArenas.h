#pragma once

namespace base {

// How many malloc arenas the process's threads share, at most.
constexpr int kMemoryArenas = 2;

// Makes every thread allocate from a few shared malloc arenas instead of one arena per thread. Pictures are made
// on one worker and let go on another; with an arena per worker, the space each arena freed stays resident,
// every worker's apart, and the whole process holds tens of MB nobody uses. Call before other threads start:
// arenas they already made stay.
void shareMemoryArenas();

// Gives the memory the arenas hold free back to the system, keeping what is in use. A long piece of work on
// other threads (an export) leaves its arena's freed pages resident until then; the next screen would be
// drawn on top of them.
void returnFreedMemory();

// Notes that much memory was freed that the arenas may keep (a screen of animated pictures let its frames go),
// for returnNotedFreedMemory to give back once the app goes idle or leaves a screen. Given back at each such
// release, the pages would be faulted in and zeroed afresh by the next pictures made, often a moment later.
void noteFreedMemory();
// Gives the freed memory back when some was noted since the last time; true when it did. Any thread.
bool returnNotedFreedMemory();

} // namespace base
