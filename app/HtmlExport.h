// A document (or a part of it) as a standalone HTML page with the highlighter's colours.
#pragma once

#include <string>

#include "editor/kxUndoList.h"
#include "platform/Types.h"

class TkxCustomEdit;

struct THtmlExportOptions {
    std::string Title; // UTF-8 (a file name)
    bool LineNumbers = true;
};

// The text from From to To (caret positions, To not included) as a selection of Mode
// takes it: whole lines in line mode, the same columns of each line in column mode. Each token
// gets the class of its highlighter attribute, whose colours and styles the page's style
// sheet holds; the text is converted from the code page to UTF-8 and escaped, control
// characters (but the tab) shown as their pictures. A selection that ends at the start of a
// line holds none of it.
std::string ExportHtml(const TkxCustomEdit& Editor, TPoint From, TPoint To, TSelectionMode Mode,
                       const THtmlExportOptions& Options);
// The same for the whole document.
std::string ExportHtml(const TkxCustomEdit& Editor, const THtmlExportOptions& Options);
