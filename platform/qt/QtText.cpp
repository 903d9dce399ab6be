/*
 * Turns code-page bytes into QStrings, one character per byte, and UTF-8 messages into QStrings
 * whose line breaks are all LF.
 */
#include "platform/qt/QtText.h"

QString QStringFromCodePage(const std::string& Text) {
    QString result;
    result.reserve(qsizetype(Text.size()));
    for (char c : Text)
        result += QChar(char16_t(UnicodeFromCodePage(static_cast<unsigned char>(c))));
    return result;
}

QString QStringFromMessage(const std::string& Text) {
    std::string text;
    text.reserve(Text.size());
    for (size_t i = 0; i < Text.size(); ++i) {
        // A lone CR becomes LF, and so does CR LF as a pair: "a\r\nb\rc" gives "a\nb\nc".
        if (Text[i] == '\r') {
            text += '\n';
            if (i + 1 < Text.size() && Text[i + 1] == '\n')
                ++i;
        } else {
            text += Text[i];
        }
    }
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}
