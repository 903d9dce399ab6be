// SIGTERM and SIGHUP turned into bytes on a pipe, so that the message loop, not the signal
// handler, does what the program must do before it ends.
#pragma once

// Installs the handlers (once; later calls only return the descriptor) and returns the
// pipe's end that becomes readable when a signal came.
int InstallTerminationSignals();
// Reads what the signals wrote; true when at least one came since the last call.
bool TakeTerminationSignal();
