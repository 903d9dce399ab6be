// Windows-1252 strings at the Qt edge: captions, messages, typed characters.
#pragma once

#include <QString>
#include <string>

QString QStringFromCp1252(const std::string& Text);
// The Windows-1252 byte of a character, or -1 when the code page has none.
int Cp1252FromUnicode(char16_t C);
// Message texts break lines with CR, CR LF or LF; Qt shows LF.
QString QStringFromMessage(const std::string& Text);
