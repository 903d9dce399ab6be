/*
 * Hands out the program name and version from build macros.
 */
#include "platform/Version.h"

const char* ProgramName() {
    return TARVO_PROGRAM_NAME;
}

const char* ProgramVersion() {
    return TARVO_VERSION;
}
