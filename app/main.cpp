/*
 * Runs the conversion, keeps an own console open, then returns its status.
 */
#include "app/console_window.h"
#include "app/run.h"

int main(int argc, char** argv) {
    int status = tovrik::runTovrik(argc, argv);
    tovrik::waitIfConsoleIsOwn();
    return status;
}
