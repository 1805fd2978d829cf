#include "app/console_window.h"

#include <cstdio>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdlib>
#endif

namespace tovrik {

#ifdef _WIN32
namespace {

UINT codePageBefore = 0;

void restoreCodePage() {
    SetConsoleOutputCP(codePageBefore);
}

bool isConsole(DWORD which) {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

}  // namespace

void prepareConsole() {
    // The same bytes as everywhere else: no carriage return added before
    // each line break, so scripts see one output on every system.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // Paths are UTF-8 (see tovrik.manifest); a console shows them as such
    // only in code page 65001. The window's own page is put back at exit,
    // since the console outlives Tovrik.
    codePageBefore = GetConsoleOutputCP();
    if (codePageBefore != 0 && codePageBefore != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
        std::atexit(restoreCodePage);
    }
}

void waitIfConsoleIsOwn() {
    DWORD processes[2];
    DWORD count = GetConsoleProcessList(processes, 2);
    if (!shouldWaitBeforeClosing(count, isConsole(STD_OUTPUT_HANDLE))) return;
    std::fputs(kPressEnterLine, stdout);
    std::fflush(stdout);
    for (int c = std::getchar(); c != '\n' && c != EOF; c = std::getchar()) {
    }
}
#else
void prepareConsole() {}
void waitIfConsoleIsOwn() {}
#endif

}  // namespace tovrik
