// The program's start, in the terms of the platform layer (no backend chosen here).
#pragma once

// Initialises the application, sets its title, creates the main window and runs the
// message loop until the main window closes. Returns the exit code.
int RunProgram();
