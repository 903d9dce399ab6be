// The list of key bindings: a filter box over a table of keys, commands and places.
#pragma once

#include <string>
#include <vector>

#include "platform/Dialogs.h"

class QDialog;

// Makes the dialog (not shown); its filter box is "filter", its table "keys".
QDialog* CreateQtKeyListDialog(const std::string& Caption, const std::vector<TKeyListRow>& Rows);
// Shows it modal and frees it.
void RunQtKeyList(const std::string& Caption, const std::vector<TKeyListRow>& Rows);
