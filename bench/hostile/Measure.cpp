/*
 * Times calls into the library for the hostile bench. Reply turns a call's return or thrown error
 * into an Outcome and message. Fastest repeats a run and keeps the lowest thread CPU time.
 * ParseTimed and ChargeTimed combine the two and record a charge. InChild runs any of them in a
 * forked child that is killed at the timeout, and the child's Measurement comes back over a pipe
 * as raw bytes.
 */
#include "hostile/Measure.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace Orvane::Kestrin::Bench::Hostile {

const char* OutcomeName(Outcome outcome) {
    switch (outcome) {
        case Outcome::Result:
            return "result";
        case Outcome::Null:
            return "null";
        case Outcome::Error:
            return "error";
        case Outcome::Failure:
            return "failure";
        case Outcome::Timeout:
            return "timeout";
        case Outcome::Crash:
            return "crash";
    }
    // Reached only for a value outside the named enumerators.
    return "?";
}

namespace {

double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

}  // namespace

Measurement Fastest(const std::function<void(Measurement&)>& once) {
    Measurement m;
    double total = 0;
    m.ms = -1;
    // Worked through: 30 ms runs give totals of 30, 60, 90 and 120, so four runs; one 600 ms run
    // is repeated once because run 1 is still below 2; one 1200 ms run is not repeated.
    for (int run = 0; run < 5 && (total < 100 || (run < 2 && total < 1000)); ++run) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ThreadCpuMs();
        once(m);
        const double cpu = ThreadCpuMs() - cpuStart;
        const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        total += wall;
        // The -1 start makes the first run always kept. Outcome, message and charge are whatever
        // the last run set, not necessarily the kept run's.
        if (m.ms < 0 || cpu < m.ms) {
            m.ms = cpu;
            m.wall = wall;
        }
    }
    return m;
}

void Reply(Measurement& m, const std::function<Outcome()>& call) {
    try {
        m.outcome = call();
    } catch (const KestrinError& error) {
        m.outcome = Outcome::Error;
        std::snprintf(m.message, sizeof m.message, "%s", error.what());
    } catch (const std::exception& error) {
        m.outcome = Outcome::Failure;
        std::snprintf(m.message, sizeof m.message, "%s", error.what());
    }
}

bool SpentBudget(const Measurement& m) {
    // A spent budget is recognized only by this text inside the error message.
    return m.outcome == Outcome::Error && std::strstr(m.message, "match limit") != nullptr;
}

Measurement ParseTimed(const Kestrin& facade, const std::u16string& title) {
    return Fastest([&](Measurement& m) {
        Reply(m, [&] { return facade.Parse(title) ? Outcome::Result : Outcome::Null; });
        // A parse that ran out is charged the whole budget instead of what its session last spent.
        m.charge = SpentBudget(m) ? Orvane::Kestrin::Patterns::Utilities::WorkBudget : Session::LastSpent();
    });
}

Measurement ChargeTimed(const Regex& pattern, const std::u16string& title) {
    return Fastest([&](Measurement& m) {
        // A fresh session each run, so Spent covers this search alone.
        Session session(Session::Tier::Metered);
        Reply(m, [&] { return pattern.Find(title, session) ? Outcome::Result : Outcome::Null; });
        m.charge = session.Spent();
    });
}

Measurement InChild(const std::function<Measurement()>& timed, double timeout) {
    Measurement m;
    int ends[2];
    if (pipe(ends) != 0) return timed();
    // Flushing first stops buffered output from being written by both processes.
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0) {
        close(ends[0]);
        close(ends[1]);
        return timed();
    }
    if (child == 0) {
        close(ends[0]);
        const Measurement result = timed();
        // The struct goes as raw bytes; this relies on it holding only plain fields and a fixed
        // char array.
        const ssize_t written = write(ends[1], &result, sizeof result);
        // _exit skips the stdio flushing and exit handlers inherited from the parent.
        _exit(written == static_cast<ssize_t>(sizeof result) ? 0 : 1);
    }
    close(ends[1]);
    pollfd waiting{ends[0], POLLIN, 0};
    // Seconds become milliseconds, e.g. 2.5 gives 2500. Both a poll error (-1) and expiry (0)
    // count as a timeout.
    const int ready = poll(&waiting, 1, static_cast<int>(timeout * 1000));
    if (ready <= 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        close(ends[0]);
        m.ms = m.wall = timeout * 1000;
        m.outcome = Outcome::Timeout;
        return m;
    }
    const ssize_t got = read(ends[0], &m, sizeof m);
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // A short read means the child ended before writing, e.g. killed by a signal; the raw wait
    // status is reported.
    if (got != static_cast<ssize_t>(sizeof m)) {
        m = Measurement{};
        m.outcome = Outcome::Crash;
        std::snprintf(m.message, sizeof m.message, "child status %d", status);
    }
    return m;
}

Measurement ParseInChild(const Kestrin& facade, const std::u16string& title, double timeout) {
    return InChild([&] { return ParseTimed(facade, title); }, timeout);
}

void WarmMetered(const Regex& pattern) {
    Session session(Session::Tier::Metered);
    // The budget error is ignored, since only the compilation matters here.
    try {
        (void)pattern.Find(std::u16string(100, u'\u0001'), session);
    } catch (const KestrinError&) {
    }
}

}  // namespace Orvane::Kestrin::Bench::Hostile
