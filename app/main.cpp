// Process entry: installs the Qt backend and runs the application.
#include "platform/SysUtils.h"
#include "platform/qt/QtBackend.h"

int main(int argc, char** argv) {
    SetCommandLine(argc, argv);
    return RunWithQtBackend(argc, argv, [] { return 0; });
}
