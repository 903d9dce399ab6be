// The common dialogs on Qt: the open and save dialogs as QFileDialog with the component's
// title, filter and options.
#pragma once

#include <QString>
#include <string>

#include "platform/Dialogs.h"

// A component filter, "Description|pattern" pairs separated by '|' with patterns separated
// by ';', as Qt's name filters: "Description (pattern pattern);;...".
QString QtNameFilters(const std::string& Filter);

// The dialog service the Qt backend installs (one per process).
IDialogService* QtDialogService();
