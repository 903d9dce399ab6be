/*
 * Reads and resets memory counters through Linux's files under /proc/self.
 */
#include "support/ProcessMemory.h"

#include <fstream>
#include <sstream>

int64_t StatusKiB(const std::string& Field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(Field + ":", 0) == 0) {
            // Starts after the colon; extraction skips the padding and stops before the unit.
            std::istringstream in(line.substr(Field.size() + 1));
            int64_t kib = 0;
            in >> kib;
            return kib;
        }
    return -1;
}

bool ResetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return bool(clear);
}
