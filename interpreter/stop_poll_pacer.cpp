#include "interpreter/stop_poll_pacer.h"

#include <pthread.h>
#include <signal.h>
#include <time.h>

#include <atomic>
#include <cerrno>

#include "platform/tvkLog.h"

namespace interp {

namespace {

std::atomic<bool> pacer_running{false};
void (*pacer_raise)() = nullptr;

void sleep_one_period() {
    timespec period = {0, long(stop_poll_pacer_period_ms) * 1000000L};
    // A signal cuts a sleep short; the rest is slept, so that two raises are
    // never closer than the period.
    while (nanosleep(&period, &period) != 0 && errno == EINTR) {
    }
}

void* pace(void*) {
    for (;;) {
        sleep_one_period();
        pacer_raise();
    }
    return nullptr;
}

// fork copies only the calling thread.
void forget_pacer_in_child() { pacer_running.store(false); }

}  // namespace

void ensure_stop_poll_pacer(void (*raise)()) {
    if (pacer_running.load(std::memory_order_relaxed))
        return;
    static bool fork_handler_set = false;
    if (!fork_handler_set) {
        pthread_atfork(nullptr, nullptr, forget_pacer_in_child);
        fork_handler_set = true;
    }
    pacer_raise = raise;
    // Made with every signal blocked, which the thread keeps: a quit signal
    // must reach the thread it can cut short (a main thread waiting in a
    // library call).
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // A few pages are all it needs.
    pthread_attr_setstacksize(&attributes, 64 * 1024);
    pthread_t thread;
    bool started = pthread_create(&thread, &attributes, pace, nullptr) == 0;
    pthread_attr_destroy(&attributes);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (!started) {
        // Tried again at the next run; meanwhile a run that never ends is
        // left to the host's last resort.
        static bool said = false;
        if (!said)
            tvkLog(TVK_LOG_WARNING, "SCRIPT", "the stop poll's pacing thread could not start");
        said = true;
        return;
    }
    pthread_detach(thread);
    pacer_running.store(true);
}

}  // namespace interp
