#include "app/Program.h"

#include "app/uMain.h"
#include "highlighters/UnrealScriptParser.h"
#include "highlighters/UnrealScriptParser2.h"
#include "platform/Forms.h"

int RunProgram() {
    RegisterUnrealScriptParser2();
    RegisterUnrealScriptParser();
    // 1.-2.
    Application->Initialize();
    Application->Title = "Tarvo";
    // 3.
    Application->CreateForm<TfrmMain>();
    // 4.
    Application->Run();
    Application->DestroyComponents();
    return 0;
}
