#pragma once

#include "TestDatabase.h"

#include <functional>
#include <latch>
#include <thread>
#include <vector>

// Runs work for each of `programs` programs at the same moment, each on a
// connection of its own to the test database, opened and closed in its own
// thread as another program's would be. work(connection, program) is
// called with program = 0, 1, ... (a connection that did not open is
// null); returns when all have ended.
inline void runAtOnce(const TestDatabase &db, int programs,
                      const std::function<void(const DbConnection &, int)> &work)
{
    std::latch ready(programs);
    std::vector<std::thread> threads;
    for (int program = 0; program < programs; ++program) {
        threads.emplace_back([&db, &ready, &work, program] {
            DbConnection connection = db.openAnother();
            ready.arrive_and_wait();
            work(connection, program);
        });
    }
    for (std::thread &thread : threads)
        thread.join();
}
