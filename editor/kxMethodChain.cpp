/*
 * Runs a handler chain and decides, after each failing handler, whether the run goes on. CallAll
 * catches the exception, DoHandleException judges it inside that catch block, and CallHandler is
 * left to the derived chain.
 */
#include "editor/kxMethodChain.h"

void TkxMethodChain::CallAll() {
    // The count is read anew each round: a handler may enter or remove handlers.
    int i = 0;
    while (i < Count()) {
        int index = i;
        ++i;
        try {
            CallHandler(index);
        } catch (Exception& E) {
            if (!DoHandleException(E))
                break;
        }
    }
}

bool TkxMethodChain::DoHandleException(Exception& E) {
    // A bare throw raises the exception CallAll is handling, with its type intact; with none being
    // handled it would end the program.
    if (!FExceptionHandler.Assigned())
        throw;
    bool doContinue = true;
    try {
        FExceptionHandler(this, E, doContinue);
    } catch (...) {
        throw EkxMethodChain(Format(
            "%s.DoHandleException : MUST NOT occur any kind of exception in ExceptionHandler",
            ClassName().c_str()));
    }
    return doContinue;
}

void TkxMethodChain::RaiseUnassigned(const char* Text) const {
    throw EkxMethodChain(Format(Text, ClassName().c_str()));
}

void TkxNotifyEventChain::CallHandler(int Index) {
    Method(Index)(FSender);
}
