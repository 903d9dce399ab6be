// The common dialogs on Qt: the open and save dialogs as QFileDialog with the component's
// title, filter and options; the find and replace dialogs as modeless dialogs of our own;
// the input box.
#pragma once

#include <QDialog>
#include <QString>
#include <string>

#include "platform/Dialogs.h"

// A component filter, "Description|pattern" pairs separated by '|' with patterns separated
// by ';', as Qt's name filters: "Description (pattern pattern);;...".
QString QtNameFilters(const std::string& Filter);

// The window of a find or replace dialog once it was shown, else nullptr. Its children are
// named for tests: findText, replaceText, up, down, matchCase, wholeWord, selectionOnly,
// findNext, replace, replaceAll, cancel.
QDialog* QtFindWindowOf(const TFindDialog& Dialog);

// The dialog service the Qt backend installs (one per process).
IDialogService* QtDialogService();
