// Error pages end the process with status 0, so a request refused where a
// test expected it to pass would end the test program as if all were well.
// The guard turns such an exit inside a test into a failure; death tests
// disarm it in their child with TW_EXPECT_EXIT.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace tw {

inline bool& ExitGuardArmed() {
    static bool armed = false;
    return armed;
}

inline void ArmExitGuard() {
    static bool registered = false;
    if (!registered) {
        registered = true;
        std::atexit([] {
            if (ExitGuardArmed()) {
                fputs("\nprocess exited inside a test\n", stderr);
                _exit(1);
            }
        });
    }
    ExitGuardArmed() = true;
}

inline void DisarmExitGuard() {
    ExitGuardArmed() = false;
}

}  // namespace tw

#define TW_EXPECT_EXIT(statement, code, regex) \
    EXPECT_EXIT(                               \
        {                                      \
            ::tw::DisarmExitGuard();           \
            statement;                         \
        },                                     \
        ::testing::ExitedWithCode(code), regex)
