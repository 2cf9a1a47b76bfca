// Paces the virtual machine's look at the host's stop poll by time rather
// than by a count of turns: a thread of its own calls `raise` every
// stop_poll_pacer_period_ms, and a run looks at the raised flag at every
// jump, call and builtin return. A count cannot do it: a builtin may take
// microseconds or milliseconds, so a fixed number of turns between two
// looks may be anything from a microsecond to seconds.
#ifndef TVK_INTERPRETER_STOP_POLL_PACER_H
#define TVK_INTERPRETER_STOP_POLL_PACER_H

namespace interp {

// A quarter of the poll's interval: the poll is asked within a quarter more
// than its interval, and the thread wakes less often than a frame does.
const unsigned stop_poll_pacer_period_ms = 25;

// Starts the pacing thread unless it runs in this process already (a child
// made by fork has none until it asks again). The thread takes no signal:
// they stay with the threads that wait on them. Main thread.
void ensure_stop_poll_pacer(void (*raise)());

}  // namespace interp

#endif
