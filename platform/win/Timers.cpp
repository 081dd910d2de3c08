// Window timers on the desktop clock. Headless, the clock moves only through AdvanceClock.
#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/win/Desktop.h"
#include "platform/win/detail/Core.h"

using namespace winsys;

namespace {

// due is a time on the desktop clock in milliseconds. order is the sequence of creation and
// decides between timers due at the same moment.
struct Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT period;
    DWORD due;
    TIMERPROC proc;
    unsigned long long order;
};

// Allocated once and not freed, so the list can still be used while static objects are destroyed
// at exit.
std::vector<Timer>& Timers() {
    static auto* timers = new std::vector<Timer>();
    return *timers;
}

unsigned long long g_order = 0;
UINT_PTR g_nextId = 1;

struct RealClock {
    bool on = false;
    DWORD base = 0;
    std::chrono::steady_clock::time_point start;
};
RealClock g_real;

// Brings the desktop clock up to real time. Taking the larger value keeps it from running
// backwards when AdvanceClock has already moved it ahead.
void SyncClock() {
    if (!g_real.on)
        return;
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - g_real.start);
    const DWORD real = g_real.base + static_cast<DWORD>(elapsed.count());
    Desktop& d = TheDesktop();
    d.now = std::max(d.now, real);
}

// Lets AdvanceClock keep at most one WM_TIMER per timer in the queue, so a window slow to handle
// them isn't flooded.
bool TimerMessagePending(HWND hwnd, UINT_PTR id) {
    for (const MSG& m : TheDesktop().queue)
        if (m.message == WM_TIMER && m.hwnd == hwnd && m.wParam == id)
            return true;
    return false;
}

}  // namespace

// Without a window the id passed in is ignored and a fresh one is returned, which the caller needs
// for KillTimer. With a window, an id already in use restarts that timer with the new period and
// procedure and keeps its place in the order.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
    SyncClock();
    if (hwnd && !FromHandle(hwnd))
        return 0;
    if (!hwnd)
        id = g_nextId++;
    // Periods below 10 ms are raised to 10, as a busy zero-period timer would never let
    // the clock move on.
    const UINT period = std::max<UINT>(10, elapseMs);
    auto& timers = Timers();
    for (Timer& t : timers)
        if (t.hwnd == hwnd && t.id == id) {
            t.period = period;
            t.due = TheDesktop().now + period;
            t.proc = proc;
            // 0 means failure, so a window timer with id 0 reports 1; it is still stored, and
            // killed, under 0.
            return hwnd ? (id ? id : 1) : id;
        }
    timers.push_back(Timer{hwnd, id, period, TheDesktop().now + period, proc, g_order++});
    return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    auto& timers = Timers();
    auto it = std::find_if(timers.begin(), timers.end(),
                           [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == timers.end())
        return FALSE;
    timers.erase(it);
    // Messages already queued go too, so no tick reaches the window after the timer was killed.
    auto& q = TheDesktop().queue;
    q.erase(std::remove_if(q.begin(), q.end(),
                           [&](const MSG& m) {
                               return m.message == WM_TIMER && m.hwnd == hwnd && m.wParam == id;
                           }),
            q.end());
    return TRUE;
}

DWORD GetTickCount() {
    SyncClock();
    return TheDesktop().now;
}

namespace winsys {

void DropTimersOf(HWND hwnd) {
    auto& timers = Timers();
    timers.erase(std::remove_if(timers.begin(), timers.end(),
                                [&](const Timer& t) { return t.hwnd == hwnd; }),
                 timers.end());
}

// The id and order counters run on, so an id handed out before the reset isn't given to a new
// timer.
void ResetTimers() {
    Timers().clear();
}

}  // namespace winsys

namespace desktop {

void UseRealClock(bool on) {
    if (!on) {
        // Takes in the real time elapsed so far before the clock stops following it.
        SyncClock();
        g_real.on = false;
        return;
    }
    if (g_real.on)
        return;
    g_real.on = true;
    // Starts from the present desktop time, so switching on causes no jump.
    g_real.base = TheDesktop().now;
    g_real.start = std::chrono::steady_clock::now();
}

bool RealClockInUse() {
    return g_real.on;
}

void RunDueTimers() {
    SyncClock();
    AdvanceClock(0);
}

// -1 means there are no timers and 0 that one is already due, so a caller must not take -1 for a
// waiting time.
long MillisecondsToNextTimer() {
    SyncClock();
    const DWORD now = TheDesktop().now;
    long best = -1;
    for (const Timer& t : Timers()) {
        const long wait = t.due > now ? static_cast<long>(t.due - now) : 0;
        if (best < 0 || wait < best)
            best = wait;
    }
    return best;
}

// Fires everything due up to the target in time order, setting the clock to each moment on the
// way. Timers of 10 and 25 ms started at 0 and an advance of 30 give ticks at 10, 20, 25 and 30.
void AdvanceClock(DWORD ms) {
    Desktop& d = TheDesktop();
    const DWORD target = d.now + ms;
    for (;;) {
        auto& timers = Timers();
        // The search starts afresh on each pass, because handlers run by PumpMessages may set or
        // kill timers and so invalidate iterators.
        auto next = timers.end();
        for (auto it = timers.begin(); it != timers.end(); ++it)
            if (it->due <= target && (next == timers.end() || it->due < next->due ||
                                      (it->due == next->due && it->order < next->order)))
                next = it;
        if (next == timers.end())
            break;
        // An overdue timer fires at the present time instead of turning the clock back.
        d.now = std::max(d.now, next->due);
        // Counted from the old due time, not from now, so late handling adds no drift. A 10 ms
        // timer due at 10 when the clock stands at 35 goes through 10, 20 and 30, and is next due
        // at 40.
        next->due += next->period;
        const Timer fired = *next;
        if (!TimerMessagePending(fired.hwnd, fired.id))
            d.queue.push_back(MSG{fired.hwnd, WM_TIMER, fired.id,
                                  reinterpret_cast<LPARAM>(fired.proc), d.now, d.mouse});
        PumpMessages();
    }
    d.now = target;
    // Pumps even when no timer fired, so an advance of 0 still handles messages that were waiting.
    PumpMessages();
}

}  // namespace desktop
