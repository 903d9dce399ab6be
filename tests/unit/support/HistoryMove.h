// Moving records between the undo and redo lists as the replay of Undo and Redo does, for
// tests of what follows the history before the replay itself is at hand.
#pragma once

#include <gtest/gtest.h>
#include <string>

#include "editor/kxUndoList.h"

// Takes the newest record off From and records it on To.
inline void MoveNewestRecord(TUndoList* From, TUndoList* To) {
    TPoint start, end;
    TSelectionMode mode = smNormal;
    std::string text;
    bool hasText = false;
    TUndoReason reason = From->PopChange(start, end, mode, text, &hasText);
    ASSERT_NE(reason, urNone) << "nothing to move";
    To->PushChange(reason, start, end, hasText ? text.c_str() : nullptr, mode);
}
