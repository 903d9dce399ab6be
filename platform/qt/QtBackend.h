// The Qt backend, seen from the program entry: no Qt type appears here.
#pragma once

// Creates the Qt application, installs the backend, runs Body (which builds the main
// window and runs the message loop) and returns its exit code.
int RunWithQtBackend(int argc, char** argv, int (*Body)());
