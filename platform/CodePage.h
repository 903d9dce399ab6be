// The document code page and the national-language services the editor relies on: lead
// bytes, lower-casing, character types and the mapping to and from Unicode.
//
// Windows-1252 is the default on every system. The double-byte code pages 932 and 936 can be
// set so that the lead-byte rules can be exercised; of them only the lead-byte ranges and the
// ASCII half are known (their double-byte characters have no Unicode mapping here).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The code page of the document text.
int GetACP();
// Raises EConvertError for a code page this system does not know (1252, 932 and 936 are known).
void SetACP(int CodePage);
// True when the current code page has double-byte characters at all.
bool CodePageHasLeadBytes();
// True when C starts a double-byte character in the current code page.
bool IsDBCSLeadByte(unsigned char C);

// What the byte at the 1-based Index of S is in the current code page: a character of its
// own, the lead byte of a double-byte character or its trail byte. An index outside S is
// mbSingleByte.
enum TMbcsByteType { mbSingleByte, mbLeadByte, mbTrailByte };
TMbcsByteType ByteType(std::string_view S, size_t Index);

// The lower-case form of a single-byte character in the current code page.
unsigned char CharLowerByte(unsigned char C);

// Character-type flags of a character (CT_CTYPE3 style).
enum : uint16_t {
    C3_NONSPACING = 0x0001,
    C3_DIACRITIC = 0x0002,
    C3_VOWELMARK = 0x0004,
    C3_SYMBOL = 0x0008,
    C3_KATAKANA = 0x0010,
    C3_HIRAGANA = 0x0020,
    C3_HALFWIDTH = 0x0040,
    C3_FULLWIDTH = 0x0080,
    C3_IDEOGRAPH = 0x0100,
    C3_KASHIDA = 0x0200,
    C3_LEXICAL = 0x0400,
    C3_ALPHA = 0x8000
};
// The flags of one character: a single byte, or a lead byte and its trail byte as
// (Lead << 8) | Trail. Letters are C3_ALPHA, digits none but the width, punctuation and
// symbols C3_SYMBOL; single-byte characters are C3_HALFWIDTH, double-byte ones
// C3_FULLWIDTH (and C3_IDEOGRAPH). Blanks and control characters have no flags.
uint16_t CharType3(unsigned Char);

// The character a code-page byte stands for: Unicode for the single-byte characters
// (0xFFFD for a lead byte, which stands for nothing alone).
char32_t UnicodeFromCodePage(unsigned char C);
// The code-page byte of a Unicode character, or -1 when the code page has none.
int CodePageFromUnicode(char32_t C);
// What a character the code page cannot hold becomes.
constexpr char CodePageSubstitute = '?';

// UTF-8 text converted into the code page; Unconvertible (when given) counts the characters
// that became the substitute. Malformed UTF-8 bytes count as one character each.
std::string CodePageFromUtf8(const std::string& Text, int* Unconvertible = nullptr);
// Code-page text as UTF-8.
std::string Utf8FromCodePage(const std::string& Text);
// The same in two steps, for a buffer of the caller's: its size, then its bytes.
size_t Utf8SizeFromCodePage(std::string_view Text);
void Utf8FromCodePageInto(std::string_view Text, char* Out);

// UTF-16 text (without a byte-order mark) converted into the code page; Unconvertible (when
// given) counts the characters that became the substitute. A surrogate pair is one
// character; a lone surrogate, or a last byte without its partner, counts as one.
std::string CodePageFromUtf16(std::string_view Bytes, bool BigEndian, int* Unconvertible = nullptr);
// Code-page text as UTF-16 in the given byte order, led by its byte-order mark when WithMark.
std::string Utf16FromCodePage(std::string_view Text, bool BigEndian, bool WithMark = false);
