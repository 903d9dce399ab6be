// Files dropped from the desktop onto a window of the test backend.
#pragma once

#include <string>
#include <vector>

class TWinControl;

// Drops Files at the client point (X, Y) of Control as the desktop delivers them: to the
// control when its window takes dropped files, otherwise to its form when the form's
// window does (WS_EX_ACCEPTFILES or SetAcceptFiles); to nobody otherwise. Returns the
// control that received them, or nullptr.
TWinControl* DropFilesOn(TWinControl* Control, const std::vector<std::string>& Files, int X = 0,
                         int Y = 0);
