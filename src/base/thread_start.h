#pragma once

// The one way the program starts a thread. The system may refuse one (a
// limit on the user's processes, no memory for its stack); tryStartThread
// then returns nothing instead of throwing, and the caller goes on with the
// threads it has, or does the work on its own thread. Every thread of the
// program is started here (tests/base/thread_starts_test.py holds the tree
// to that), so no refusal can end a run.

#include <new>
#include <optional>
#include <system_error>
#include <thread>

namespace wurlo {

namespace threadstart {
// False while a RefuseThreadStarts in this process says the next start is
// to be refused.
[[nodiscard]] bool allowed();
}  // namespace threadstart

// Starts a thread that runs a copy of `body`; nothing when the system (or a
// RefuseThreadStarts) refuses it. `body` itself is left as it was, so the
// caller may run it when no thread could be had.
template <typename Body>
[[nodiscard]] std::optional<std::thread> tryStartThread(const Body& body) {
    if (!threadstart::allowed()) return std::nullopt;
    try {
        return std::thread(body);
    } catch (const std::system_error&) {
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

// For tests: while one exists, the first `starts` thread starts of the
// process succeed and every later one is refused, as a process limit
// would refuse them. Not to be nested.
class RefuseThreadStarts {
public:
    explicit RefuseThreadStarts(int starts = 0);
    ~RefuseThreadStarts();
    RefuseThreadStarts(const RefuseThreadStarts&) = delete;
    RefuseThreadStarts& operator=(const RefuseThreadStarts&) = delete;
};

}  // namespace wurlo
