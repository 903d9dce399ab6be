/*
 * Classifies the bytes of the process-wide code page and converts text between it and UTF-8 or
 * UTF-16. The lookups read CurrentCodePage at the time of the call, so SetACP changes the meaning
 * of text already held. Conversions into the code page pass each character through
 * CodePageFromUnicode, whose -1 becomes the counted substitute. Conversions out of it first
 * tabulate all 256 bytes with UnicodeFromCodePage, then walk the text byte by byte. Under 932 and
 * 936 each byte from 0x80 up therefore comes out as U+FFFD.
 */
#include "platform/CodePage.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/SysUtils.h"

namespace {

int CurrentCodePage = 1252;

// Windows-1252 differs from Latin-1 only in 0x80..0x9F; its five unassigned codes there
// stand for the C1 control characters of the same value.
constexpr char32_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool IsAsciiLetter(unsigned char C) {
    return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z');
}

// The Windows-1252 letters outside ASCII.
bool IsCp1252Letter(unsigned char C) {
    switch (C) {
    case 0x83:
    case 0x8A:
    case 0x8C:
    case 0x8E:
    case 0x9A:
    case 0x9C:
    case 0x9E:
    case 0x9F:
    case 0xAA:
    case 0xB5:
    case 0xBA:
        return true;
    default:
        // 0xD7 and 0xF7 are the multiplication and division signs, lying among the letters.
        return C >= 0xC0 && C != 0xD7 && C != 0xF7;
    }
}

unsigned char Cp1252Lower(unsigned char C) {
    if (C >= 'A' && C <= 'Z')
        return C + 32;
    // These capitals lie outside the regular block: 0x8A becomes 0x9A, and 0x9F has its small form
    // at 0xFF. In the block from 0xC0 the distance is 32, as in ASCII; 0xDF has no capital partner
    // and stays.
    switch (C) {
    case 0x8A:
    case 0x8C:
    case 0x8E:
        return C + 0x10;
    case 0x9F:
        return 0xFF;
    default:
        return C >= 0xC0 && C <= 0xDE && C != 0xD7 ? C + 32 : C;
    }
}

bool IsBlankOrControl(unsigned char C) {
    return C <= ' ' || C == 0x7F || C == 0xA0 || C == 0x81 || C == 0x8D || C == 0x8F || C == 0x90 ||
           C == 0x9D;
}

// The lead byte tells the length and each later byte carries six bits: U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& Out, char32_t C) {
    if (C < 0x80) {
        Out += char(C);
    } else if (C < 0x800) {
        Out += char(0xC0 | (C >> 6));
        Out += char(0x80 | (C & 0x3F));
    } else if (C < 0x10000) {
        Out += char(0xE0 | (C >> 12));
        Out += char(0x80 | ((C >> 6) & 0x3F));
        Out += char(0x80 | (C & 0x3F));
    } else {
        Out += char(0xF0 | (C >> 18));
        Out += char(0x80 | ((C >> 12) & 0x3F));
        Out += char(0x80 | ((C >> 6) & 0x3F));
        Out += char(0x80 | (C & 0x3F));
    }
}

// Decodes one UTF-8 character at Text[I], advancing I; a malformed byte is taken alone
// and gives 0xFFFD.
char32_t NextUtf8(const std::string& Text, size_t& I) {
    auto byte = [&](size_t K) { return static_cast<unsigned char>(Text[K]); };
    unsigned char b = byte(I++);
    if (b < 0x80)
        return b;
    // The number of bytes that must follow. 0x80 to 0xBF cannot start a character, and 0xC0 and
    // 0xC1 could only start overlong forms, so these give -1.
    int more = b >= 0xF0 && b < 0xF5 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : -1;
    if (more < 0 || I + size_t(more) > Text.size())
        return 0xFFFD;
    // Strips the length marks: five bits remain with one byte to follow, four with two, three with
    // three.
    char32_t c = b & (0x3F >> more);
    for (int k = 0; k < more; ++k) {
        unsigned char t = byte(I + size_t(k));
        if ((t & 0xC0) != 0x80)
            return 0xFFFD;
        c = (c << 6) | (t & 0x3F);
    }
    // Overlong forms and surrogates are malformed too.
    static constexpr char32_t Least[4] = {0, 0x80, 0x800, 0x10000};
    // E0 80 80, for example, decodes to 0, below the 0x800 that a three-byte form must reach.
    if (c < Least[more] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0xFFFD;
    I += size_t(more);
    return c;
}

char16_t Utf16Unit(std::string_view Bytes, size_t I, bool BigEndian) {
    auto hi = static_cast<unsigned char>(Bytes[BigEndian ? I : I + 1]);
    auto lo = static_cast<unsigned char>(Bytes[BigEndian ? I + 1 : I]);
    return char16_t((hi << 8) | lo);
}

bool IsHighSurrogate(char16_t U) {
    return U >= 0xD800 && U <= 0xDBFF;
}

bool IsLowSurrogate(char16_t U) {
    return U >= 0xDC00 && U <= 0xDFFF;
}

} // namespace

int GetACP() {
    return CurrentCodePage;
}

void SetACP(int CodePage) {
    // Checked before the assignment, so a refused code page leaves the current one in force.
    if (CodePage != 1252 && CodePage != 932 && CodePage != 936)
        throw EConvertError(Format("Code page %d is not supported", CodePage));
    CurrentCodePage = CodePage;
}

bool CodePageHasLeadBytes() {
    return CurrentCodePage != 1252;
}

bool IsDBCSLeadByte(unsigned char C) {
    switch (CurrentCodePage) {
    case 932:
        return (C >= 0x81 && C <= 0x9F) || (C >= 0xE0 && C <= 0xFC);
    case 936:
        return C >= 0x81 && C <= 0xFE;
    default:
        return false;
    }
}

TMbcsByteType ByteType(std::string_view S, size_t Index) {
    if (!CodePageHasLeadBytes() || Index < 1 || Index > S.size())
        return mbSingleByte;
    // A byte that cannot lead ends a character, so the characters before Index are known
    // from the run of lead-byte values just before it: an odd run ends in a lead byte, and
    // the byte at Index is its trail.
    size_t run = 0;
    // Index is 1-based, so S[Index - 2] is the byte before it. Under 932, for bytes 41 81 81 and
    // Index 3, the run is 1 and the last byte is a trail; for Index 2 the run is 0 and the byte is
    // a lead.
    while (run < Index - 1 && IsDBCSLeadByte(static_cast<unsigned char>(S[Index - 2 - run])))
        ++run;
    if (run % 2 == 1)
        return mbTrailByte;
    return IsDBCSLeadByte(static_cast<unsigned char>(S[Index - 1])) ? mbLeadByte : mbSingleByte;
}

unsigned char CharLowerByte(unsigned char C) {
    if (CurrentCodePage == 1252)
        return Cp1252Lower(C);
    return C >= 'A' && C <= 'Z' ? C + 32 : C;
}

uint16_t CharType3(unsigned Char) {
    if (Char > 0xFF)
        return C3_FULLWIDTH | C3_IDEOGRAPH;
    auto c = static_cast<unsigned char>(Char);
    if (IsBlankOrControl(c))
        return 0;
    if (IsAsciiLetter(c) || (CurrentCodePage == 1252 && IsCp1252Letter(c)))
        return C3_ALPHA | C3_HALFWIDTH;
    if (c >= '0' && c <= '9')
        return C3_HALFWIDTH;
    // Outside 1252 a high byte gets only its width; it must not fall through to the symbols.
    if (c >= 0x80 && CurrentCodePage != 1252)
        return C3_HALFWIDTH;
    return C3_SYMBOL | C3_HALFWIDTH;
}

char32_t UnicodeFromCodePage(unsigned char C) {
    if (C < 0x80)
        return C;
    if (CurrentCodePage != 1252)
        return 0xFFFD;
    return C < 0xA0 ? Cp1252High[C - 0x80] : char32_t(C);
}

int CodePageFromUnicode(char32_t C) {
    if (C < 0x80)
        return int(C);
    if (CurrentCodePage != 1252)
        return -1;
    if (C >= 0xA0 && C <= 0xFF)
        return int(C);
    // U+20AC is found at place 0 and gives 0x80. U+0080 is not in the table and gives -1.
    for (int b = 0; b < 32; ++b)
        if (Cp1252High[b] == C)
            return 0x80 + b;
    return -1;
}

std::string CodePageFromUtf8(const std::string& Text, int* Unconvertible) {
    std::string out;
    // Each character takes at least one UTF-8 byte and gives exactly one here, so this is always
    // enough.
    out.reserve(Text.size());
    int bad = 0;
    for (size_t i = 0; i < Text.size();) {
        int b = CodePageFromUnicode(NextUtf8(Text, i));
        if (b < 0) {
            ++bad;
            b = CodePageSubstitute;
        }
        out += char(b);
    }
    if (Unconvertible)
        *Unconvertible = bad;
    return out;
}

namespace {

// The first byte at or after P that is no ASCII character, or End; eight bytes at a time.
const char* NextHighByte(const char* P, const char* End) {
    constexpr uint64_t highBits = 0x8080808080808080ull;
    if constexpr (std::endian::native == std::endian::little)
        for (; End - P >= 8; P += 8) {
            uint64_t word;
            // Copied because P need not be aligned for a 64-bit read.
            std::memcpy(&word, P, 8);
            // In little-endian order the lowest set bit belongs to the first high byte: if that is
            // the third byte, bit 23 is set, and 23 / 8 gives offset 2.
            if (uint64_t high = word & highBits)
                return P + __builtin_ctzll(high) / 8;
        }
    // Takes the last bytes, fewer than eight, or the whole text on a big-endian machine.
    while (P < End && static_cast<unsigned char>(*P) < 0x80)
        ++P;
    return P;
}

// The UTF-8 form of every byte of the code page.
struct TUtf8Forms {
    // Four bytes are enough: the characters of the table lie below 0x10000 and take three at most.
    char Bytes[256][4];
    uint8_t Size[256];
    TUtf8Forms() {
        for (int b = 0; b < 256; ++b) {
            std::string form;
            AppendUtf8(form, UnicodeFromCodePage(static_cast<unsigned char>(b)));
            std::memcpy(Bytes[b], form.data(), form.size());
            Size[b] = uint8_t(form.size());
        }
    }
};

} // namespace

size_t Utf8SizeFromCodePage(std::string_view Text) {
    // Built for each call, since the code page may have changed since the last one.
    const TUtf8Forms forms;
    const char* end = Text.data() + Text.size();
    size_t size = Text.size();
    // The size starts at one byte per character, and each high byte adds what its form needs
    // beyond that: 0x80 under 1252 takes three bytes and adds 2.
    for (const char* p = NextHighByte(Text.data(), end); p < end; p = NextHighByte(p + 1, end))
        size += forms.Size[static_cast<unsigned char>(*p)] - 1;
    return size;
}

// Out must have room for Utf8SizeFromCodePage(Text) bytes, and the code page must not change
// between the two calls. No NUL is written.
void Utf8FromCodePageInto(std::string_view Text, char* Out) {
    const TUtf8Forms forms;
    const char* end = Text.data() + Text.size();
    // Mostly ASCII, which goes over as it is.
    for (const char* p = Text.data(); p < end;) {
        const char* high = NextHighByte(p, end);
        std::memcpy(Out, p, size_t(high - p));
        Out += high - p;
        if (high == end)
            break;
        auto b = static_cast<unsigned char>(*high);
        std::memcpy(Out, forms.Bytes[b], forms.Size[b]);
        Out += forms.Size[b];
        p = high + 1;
    }
}

std::string Utf8FromCodePage(const std::string& Text) {
    std::string out(Utf8SizeFromCodePage(Text), '\0');
    Utf8FromCodePageInto(Text, out.data());
    return out;
}

std::string CodePageFromUtf16(std::string_view Bytes, bool BigEndian, int* Unconvertible) {
    std::string out;
    out.reserve(Bytes.size() / 2 + 1);
    int bad = 0;
    auto put = [&](int B) {
        if (B < 0) {
            ++bad;
            B = CodePageSubstitute;
        }
        out += char(B);
    };
    size_t i = 0;
    // Runs while a whole unit is left, so an odd last byte remains for the check after the loop.
    for (; i + 1 < Bytes.size(); i += 2) {
        char16_t u = Utf16Unit(Bytes, i, BigEndian);
        // No code page here holds a character beyond the first plane: a pair is one
        // character to replace.
        if (IsHighSurrogate(u) && i + 3 < Bytes.size() &&
            IsLowSurrogate(Utf16Unit(Bytes, i + 2, BigEndian))) {
            // Steps over the high half; the loop's own step passes the low one, so four bytes give
            // one substitute.
            i += 2;
            put(-1);
        } else if (IsHighSurrogate(u) || IsLowSurrogate(u)) {
            put(-1);
        } else {
            put(CodePageFromUnicode(u));
        }
    }
    if (i < Bytes.size())
        put(-1);
    if (Unconvertible)
        *Unconvertible = bad;
    return out;
}

std::string Utf16FromCodePage(std::string_view Text, bool BigEndian, bool WithMark) {
    // One unit per byte is enough, as the code page has no character beyond 0xFFFF.
    char16_t units[256];
    for (int b = 0; b < 256; ++b)
        units[b] = char16_t(UnicodeFromCodePage(static_cast<unsigned char>(b)));
    // Written into a buffer of the final size: a document can be large.
    std::string out((WithMark ? 2 : 0) + Text.size() * 2, '\0');
    char* p = out.data();
    auto put = [&](char16_t U) {
        // The high byte goes first only in big-endian order: 0x20AC is written 20 AC, or AC 20 in
        // little-endian.
        p[BigEndian ? 0 : 1] = char(U >> 8);
        p[BigEndian ? 1 : 0] = char(U & 0xFF);
        p += 2;
    };
    // The mark goes through put like the text, so it shows the byte order: FE FF or FF FE.
    if (WithMark)
        put(0xFEFF);
    for (char c : Text)
        put(units[static_cast<unsigned char>(c)]);
    return out;
}
