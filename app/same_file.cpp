#include "app/same_file.h"

#include <sys/stat.h>

namespace tovrik {

bool isSameFile(std::FILE* input, const char* outputPath) {
    struct stat in {};
    struct stat out {};
    if (fstat(fileno(input), &in) != 0 || stat(outputPath, &out) != 0) return false;
    return in.st_dev == out.st_dev && in.st_ino == out.st_ino;
}

}  // namespace tovrik
