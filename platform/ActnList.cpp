/*
 * Gives controls their default answer to actions: false, whatever the action.
 */
#include "platform/ActnList.h"

#include "platform/Controls.h"

bool TControl::ExecuteAction(TBasicAction* Action) {
    (void)Action;
    return false;
}

bool TControl::UpdateAction(TBasicAction* Action) {
    (void)Action;
    return false;
}
