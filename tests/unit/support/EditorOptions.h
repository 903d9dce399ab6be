// Turning one editor option on or off, leaving the others as they are.
#pragma once

#include "editor/kxCustomEdit.h"

inline void SetEditorOption(TkxCustomEdit& Edit, TkxEditorOption Option, bool On) {
    TkxEditorOptions options = Edit.GetOptions();
    if (On)
        options.Include(Option);
    else
        options.Exclude(Option);
    Edit.SetOptions(options);
}
