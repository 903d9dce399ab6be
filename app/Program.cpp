/*
 * Registers both UnrealScript parsers before the main form is created, and destroys the
 * application's components only after the message loop has returned.
 */
#include "app/Program.h"

#include "app/uMain.h"
#include "highlighters/UnrealScriptParser.h"
#include "highlighters/UnrealScriptParser2.h"
#include "platform/Forms.h"

int RunProgram() {
    RegisterUnrealScriptParser2();
    RegisterUnrealScriptParser();
    Application->Initialize();
    Application->Title = "Tarvo";
    Application->HandleTerminationSignals();
    Application->CreateForm<TfrmMain>();
    Application->Run();
    Application->DestroyComponents();
    return 0;
}
