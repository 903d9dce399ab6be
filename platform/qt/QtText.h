// Code-page strings at the Qt edge: captions, messages, typed characters.
#pragma once

#include <QString>
#include <string>

#include "platform/CodePage.h"

QString QStringFromCodePage(const std::string& Text);
// Message texts break lines with CR, CR LF or LF; Qt shows LF.
QString QStringFromMessage(const std::string& Text);
