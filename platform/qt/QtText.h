// Strings at the Qt edge: code-page text (captions of controls, typed characters) and the
// UTF-8 texts of window titles and message boxes, which carry file names as the file system
// spells them.
#pragma once

#include <QString>
#include <string>

#include "platform/CodePage.h"

QString QStringFromCodePage(const std::string& Text);
// A UTF-8 message text, whose lines break with CR, CR LF or LF; Qt shows LF.
QString QStringFromMessage(const std::string& Text);
