#include <gtest/gtest.h>

#include "app/console_window.h"

namespace tovrik {
namespace {

// Windows counts the processes attached to a console: 0 when there is none,
// 1 when Tovrik's own window was made for it, 2 or more under a shell.
TEST(ConsoleWindow, WaitsOnlyInAWindowOfItsOwn) {
    const struct {
        const char* what;
        unsigned long processes;
        bool outputIsConsole;
        bool waits;
    } cases[] = {
        {"double-clicked in Explorer", 1, true, true},
        {"in cmd or PowerShell", 2, true, false},
        {"in a batch file run from a shell", 3, true, false},
        {"no console at all", 0, false, false},
        {"own console, output redirected to a file", 1, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shouldWaitBeforeClosing(c.processes, c.outputIsConsole), c.waits) << c.what;
    }
}

}  // namespace
}  // namespace tovrik
