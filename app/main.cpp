// Process entry: installs the Qt backend and runs the program.
#include "app/Program.h"
#include "platform/SysUtils.h"
#include "platform/qt/QtBackend.h"

int main(int argc, char** argv) {
    SetCommandLine(argc, argv);
    return RunWithQtBackend(argc, argv, &RunProgram);
}
