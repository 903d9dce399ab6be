// A few lines of UnrealScript (code, comments, strings, a tab, a line wider than most
// windows and pages) repeated to any length, the same on every run.
#pragma once

#include <string>

// Lines lines, each followed by CR LF.
std::string SampleCode(int Lines);
