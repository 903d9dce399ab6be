// A few lines of UnrealScript (code, comments, strings, a tab, a line wider than most
// windows and pages) repeated to any length, the same on every run.
#pragma once

#include <string>

// Lines lines, each followed by CR LF.
std::string SampleCode(int Lines);
// One line of about Bytes bytes of statements, strings and block comments (no line comment,
// so that every token to its end is code), the same on every run; no line break.
std::string LongCodeLine(size_t Bytes);
