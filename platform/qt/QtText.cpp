#include "platform/qt/QtText.h"

#include "platform/qt/QtDeviceContext.h"

QString QStringFromCp1252(const std::string& Text) {
    QString result;
    result.reserve(qsizetype(Text.size()));
    for (char c : Text)
        result += QChar(UnicodeFromCp1252(static_cast<unsigned char>(c)));
    return result;
}

int Cp1252FromUnicode(char16_t C) {
    if (C < 0x80 || (C >= 0xA0 && C <= 0xFF))
        return C;
    for (int b = 0x80; b < 0xA0; ++b)
        if (UnicodeFromCp1252(static_cast<unsigned char>(b)) == C && C != 0xFFFD)
            return b;
    return -1;
}

QString QStringFromMessage(const std::string& Text) {
    std::string text;
    text.reserve(Text.size());
    for (size_t i = 0; i < Text.size(); ++i) {
        if (Text[i] == '\r') {
            text += '\n';
            if (i + 1 < Text.size() && Text[i + 1] == '\n')
                ++i;
        } else {
            text += Text[i];
        }
    }
    return QStringFromCp1252(text);
}
