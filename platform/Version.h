// The program's name and version, as the build states them.
#pragma once

// "tarvo": the command, its desktop entry and its icon are named so.
const char* ProgramName();
// The release: the project's version.
const char* ProgramVersion();
