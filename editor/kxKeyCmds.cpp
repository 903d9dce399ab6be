#include "editor/kxKeyCmds.h"

void TkxKeyStroke::Assign(TPersistent* Source) {
    auto* other = dynamic_cast<TkxKeyStroke*>(Source);
    if (!other) {
        TPersistent::Assign(Source);
        return;
    }
    Key = other->Key;
    Shift = other->Shift;
    Key2 = other->Key2;
    Shift2 = other->Shift2;
    Command = other->Command;
}

void TkxKeyStrokes::Assign(TPersistent* Source) {
    auto* other = dynamic_cast<TkxKeyStrokes*>(Source);
    if (!other) {
        TPersistent::Assign(Source);
        return;
    }
    if (other == this)
        return;
    Clear();
    for (int i = 0; i < other->Count(); ++i)
        Add()->Assign(other->Items(i));
}

TkxKeyStroke* TkxKeyStrokes::Add() {
    FItems.push_back(std::make_unique<TkxKeyStroke>());
    return FItems.back().get();
}
