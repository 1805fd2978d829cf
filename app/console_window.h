// The console window around Tovrik: the same bytes on every system, paths
// shown readably, and a window that stays open when Tovrik opened it.
#pragma once

namespace tovrik {

// Puts the standard streams in the state the messages assume.
void prepareConsole();

// A console that lists Tovrik as its only process was made for it: Tovrik
// was started from Explorer (double-clicked, or given a file dropped on its
// icon), and the window closes the moment Tovrik ends. Only then, and only
// when the messages go to that window, is there anyone to wait for.
constexpr bool shouldWaitBeforeClosing(unsigned long processesOnConsole, bool outputIsConsole) {
    return processesOnConsole == 1 && outputIsConsole;
}

constexpr const char* kPressEnterLine = "\nPress Enter to close this window.\n";

// On Windows, when Tovrik has a console of its own, says so and waits for
// Enter; elsewhere, and in a terminal, a script or with output redirected,
// does nothing.
void waitIfConsoleIsOwn();

}  // namespace tovrik
