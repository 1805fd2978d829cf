#include "app/run.h"

int main(int argc, char** argv) {
    return tovrik::runTovrik(argc, argv);
}
