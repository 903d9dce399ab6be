// Actions: commands that menus and buttons run through the control they are aimed at. A
// control takes an action in ExecuteAction and keeps its state current in UpdateAction.
#pragma once

#include <string>

#include "platform/Classes.h"

class TBasicAction : public TComponent {
public:
    explicit TBasicAction(TComponent* AOwner) : TComponent(AOwner) {}
    std::string ClassName() const override { return "TBasicAction"; }
    bool Enabled = true;
};

// The standard edit actions, which a text control carries out on itself.
class TEditAction : public TBasicAction {
public:
    using TBasicAction::TBasicAction;
    std::string ClassName() const override { return "TEditAction"; }
};

#define TARVO_EDIT_ACTION(Name)                                                                    \
    class Name : public TEditAction {                                                              \
    public:                                                                                        \
        using TEditAction::TEditAction;                                                            \
        std::string ClassName() const override { return #Name; }                                   \
    }

TARVO_EDIT_ACTION(TEditCut);
TARVO_EDIT_ACTION(TEditCopy);
TARVO_EDIT_ACTION(TEditPaste);
TARVO_EDIT_ACTION(TEditDelete);
TARVO_EDIT_ACTION(TEditUndo);
TARVO_EDIT_ACTION(TEditSelectAll);

#undef TARVO_EDIT_ACTION
