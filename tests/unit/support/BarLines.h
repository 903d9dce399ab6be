// Texts written on one line, each line of the text ended by '|': "abc|def" is the two
// lines abc and def.
#pragma once

#include <sstream>
#include <string>

#include "editor/kxCustomEdit.h"

// The editor's lines joined by '|'.
inline std::string LinesOf(const TkxCustomEdit& Edit) {
    std::string s;
    for (int i = 0; i < Edit.LineCount(); ++i)
        s += (i ? "|" : "") + Edit.Lines()->Get(i);
    return s;
}

// The editor text for lines written with '|'.
inline std::string TextOf(const std::string& Bars) {
    std::string s;
    std::istringstream in(Bars);
    std::string line;
    while (std::getline(in, line, '|'))
        s += line + "\r\n";
    if (!Bars.empty() && Bars.back() == '|')
        s += "\r\n";
    return s;
}
