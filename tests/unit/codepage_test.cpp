/*
 * Checks the current code page and the functions that answer by it: conversion between bytes and
 * Unicode, lower case, character types, lead-byte ranges and the type of each byte in a line.
 * SetACP picks the page for the calls after it, so it is state shared between the tests, and the
 * fixture sets it back after each one. Expected values are mostly written by hand; long texts are
 * checked by converting them there and back, and random lines by a plain scan that serves as the
 * reference.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/CodePage.h"
#include "platform/SysUtils.h"

namespace {

// Restores Windows-1252 whatever a test switched to.
class CodePage : public ::testing::Test {
protected:
    // Runs after a failed assertion too, so a test that stops while 932 or 936 is set does not
    // pass that page on. The tests count on 1252 being current at the very start as well.
    void TearDown() override { SetACP(1252); }
};

} // namespace

TEST_F(CodePage, Windows1252RoundTripsEveryByteThroughUnicode) {
    EXPECT_EQ(GetACP(), 1252);
    // The code page assigns no character to 0x81, 0x8D, 0x8F, 0x90 and 0x9D, yet these must come
    // back as well, so the two functions have to pair them with code points that no other byte
    // uses.
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(CodePageFromUnicode(UnicodeFromCodePage((unsigned char)b)), b) << b;
    EXPECT_EQ(UnicodeFromCodePage(0x80), U'\u20AC');
    EXPECT_EQ(UnicodeFromCodePage(0x9F), U'\u0178');
    EXPECT_EQ(UnicodeFromCodePage(0xE9), U'\u00E9');
    EXPECT_EQ(CodePageFromUnicode(U'\u0153'), 0x9C);
    EXPECT_EQ(CodePageFromUnicode(U'\u0416'), -1) << "Cyrillic is not in the code page";
    EXPECT_FALSE(CodePageHasLeadBytes());
    for (int b = 0; b < 256; ++b)
        EXPECT_FALSE(IsDBCSLeadByte((unsigned char)b));
}

TEST_F(CodePage, LowerCaseOfWindows1252) {
    // Three distances occur: 0x20 for ASCII and for 0xC0 to 0xDE, 0x10 for 0x8A, 0x8C and 0x8E,
    // and 0x60 for 0x9F. 0xD7 lies inside the second range but is no letter, and '[' comes right
    // after 'Z', so both must stay.
    struct {
        unsigned char Upper, Lower;
    } cases[] = {{'A', 'a'},   {'Z', 'z'},   {0xC0, 0xE0}, {0xDE, 0xFE}, {0x8A, 0x9A},
                 {0x8C, 0x9C}, {0x8E, 0x9E}, {0x9F, 0xFF}, {0xD7, 0xD7}, {'_', '_'},
                 {'a', 'a'},   {0xDF, 0xDF}, {'[', '['}};
    for (const auto& c : cases)
        EXPECT_EQ(CharLowerByte(c.Upper), c.Lower) << int(c.Upper);
}

TEST_F(CodePage, CharacterTypes) {
    EXPECT_EQ(CharType3('a'), C3_ALPHA | C3_HALFWIDTH);
    EXPECT_EQ(CharType3(0xE4), C3_ALPHA | C3_HALFWIDTH) << "a-umlaut is a letter";
    EXPECT_EQ(CharType3('7'), C3_HALFWIDTH);
    EXPECT_EQ(CharType3('.'), C3_SYMBOL | C3_HALFWIDTH);
    EXPECT_EQ(CharType3(0xD7), C3_SYMBOL | C3_HALFWIDTH) << "the multiplication sign";
    EXPECT_EQ(CharType3(' '), 0);
    EXPECT_EQ(CharType3(0), 0);
    // A two-byte character is passed as one number, lead byte on top. It is classed as an
    // ideograph even though 1252 is the current page.
    EXPECT_EQ(CharType3(0x88A0), C3_FULLWIDTH | C3_IDEOGRAPH);
}

TEST_F(CodePage, DoubleByteCodePagesHaveTheirLeadByteRanges) {
    SetACP(932);
    EXPECT_TRUE(CodePageHasLeadBytes());
    EXPECT_TRUE(IsDBCSLeadByte(0x81));
    EXPECT_TRUE(IsDBCSLeadByte(0x9F));
    EXPECT_FALSE(IsDBCSLeadByte(0xA0)) << "half-width katakana are single bytes";
    EXPECT_TRUE(IsDBCSLeadByte(0xE0));
    EXPECT_FALSE(IsDBCSLeadByte('A'));
    EXPECT_EQ(CharLowerByte('Q'), 'q');
    EXPECT_EQ(CharLowerByte(0xC0), 0xC0) << "only ASCII folds in a double-byte code page";
    SetACP(936);
    EXPECT_TRUE(IsDBCSLeadByte(0xA0));
    EXPECT_TRUE(IsDBCSLeadByte(0xFE));
    EXPECT_FALSE(IsDBCSLeadByte(0xFF));
    EXPECT_THROW(SetACP(65001), EConvertError);
    EXPECT_EQ(GetACP(), 936) << "a refused code page changes nothing";
}

TEST_F(CodePage, Utf8ConvertsWithASubstituteForWhatTheCodePageLacks) {
    int bad = -1;
    EXPECT_EQ(CodePageFromUtf8("W\xC3\xA4rme \xE2\x82\xAC", &bad), "W\xE4rme \x80");
    EXPECT_EQ(bad, 0);
    // The count goes by characters here: the two bytes of the Cyrillic letter and the four of the
    // emoji give one substitute each.
    EXPECT_EQ(CodePageFromUtf8("\xD0\x96 \xF0\x9F\x98\x80!", &bad), "? ?!");
    EXPECT_EQ(bad, 2);
    // Malformed bytes: a lone continuation, a cut sequence, an overlong slash.
    EXPECT_EQ(CodePageFromUtf8("\x80"
                               "a\xE2\x82"
                               "b\xC0\xAF",
                               &bad),
              "?a??b??");
    // Malformed input counts by bytes: one for 0x80, two for the cut E2 82 and two for C0 AF. The
    // literal is split because a hex escape would take the letters a and b after it as further
    // digits.
    EXPECT_EQ(bad, 5);
    EXPECT_EQ(Utf8FromCodePage("W\xE4rme \x80"), "W\xC3\xA4rme \xE2\x82\xAC");
}

TEST_F(CodePage, Utf8OfLongTextsWithCharactersOutsideAsciiAtEveryPlace) {
    // ASCII goes over in pieces of eight bytes: a character outside it at each place of
    // such a piece, and at the ends, must come out in its place.
    for (size_t at = 0; at < 20; ++at) {
        // With the letter put in, the text has 20 bytes, two pieces of eight and a rest of four,
        // so the 20 places reach the pieces and the rest.
        std::string text(19, 'a');
        text.insert(at, "\xE9");
        std::string expected(19, 'a');
        expected.insert(at, "\xC3\xA9");
        EXPECT_EQ(Utf8FromCodePage(text), expected) << "at " << at;
    }
    // Every byte at every offset, with a long ASCII stretch between them, back unchanged.
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += std::string(size_t(b % 13), 'x') + char(b);
    int bad = -1;
    EXPECT_EQ(CodePageFromUtf8(Utf8FromCodePage(all), &bad), all);
    EXPECT_EQ(bad, 0);
    // A code page without a table gives the replacement character for its high bytes.
    SetACP(932);
    // 0x82 is a lead byte in 932 and 'c' could be its trail, but all nine letters must stay: the
    // replacement stands for the one byte.
    EXPECT_EQ(Utf8FromCodePage("ab\x82" + std::string(9, 'c')),
              "ab\xEF\xBF\xBD" + std::string(9, 'c'));
}

TEST_F(CodePage, ByteTypesOfALine) {
    struct {
        int CodePage;
        std::string Line;
        std::string Types; // per byte: s single, l lead, t trail
    } cases[] = {
        {932, "a\x82\xA0z", "slts"},
        {932, "\x81\x81\x81\x81", "ltlt"}, // trail bytes that could lead
        {932, "\xA0\x88\x9F", "slt"},      // a half-width katakana first
        {932, "ab\x82", "ssl"},            // a lead byte without its trail
        {936, "\xB0\xB0\xB0\xB0z", "ltlts"},
        {936, "x\xFF\xB0\x40", "sslt"},
        {1252, "a\x82\xA0", "sss"},
    };
    for (const auto& c : cases) {
        SetACP(c.CodePage);
        std::string types;
        // Indexes count from 1, and the result picks a letter out of "slt", which needs single,
        // lead and trail to have the values 0, 1 and 2.
        for (size_t i = 1; i <= c.Line.size(); ++i)
            types += "slt"[ByteType(c.Line, i)];
        EXPECT_EQ(types, c.Types) << c.CodePage << " " << c.Line;
        EXPECT_EQ(ByteType(c.Line, 0), mbSingleByte);
        EXPECT_EQ(ByteType(c.Line, c.Line.size() + 1), mbSingleByte);
    }
}

TEST_F(CodePage, ByteTypesAgreeWithAScanFromTheStart) {
    // Bytes drawn mostly from the lead-byte range, so that long runs of them occur.
    std::mt19937 random(12);
    std::uniform_int_distribution<int> byte(0x60, 0xFF);
    for (int codePage : {932, 936}) {
        SetACP(codePage);
        for (int round = 0; round < 200; ++round) {
            std::string line(size_t(1 + round % 40), ' ');
            for (char& b : line)
                b = char(byte(random));
            // The reference: a byte is a trail exactly when the one before it led, and a trail
            // does not lead, whatever its value. So 81 81 81 gives lead, trail, lead.
            bool trail = false;
            for (size_t i = 1; i <= line.size(); ++i) {
                TMbcsByteType want = trail ? mbTrailByte
                                     : IsDBCSLeadByte(static_cast<unsigned char>(line[i - 1]))
                                         ? mbLeadByte
                                         : mbSingleByte;
                ASSERT_EQ(ByteType(line, i), want) << codePage << " index " << i;
                trail = want == mbLeadByte;
            }
        }
    }
}

TEST_F(CodePage, Utf16ConvertsInBothByteOrders) {
    // Units given big-endian; the little-endian form is each pair swapped.
    auto little = [](std::string Big) {
        for (size_t i = 0; i + 1 < Big.size(); i += 2)
            std::swap(Big[i], Big[i + 1]);
        return Big;
    };
    const struct {
        std::string Units; // big-endian
        std::string Text;
        int Bad;
        const char* What;
    } cases[] = {
        {std::string("\0W\0\xE4\0\r\0\n", 8), "W\xE4\r\n", 0, "Latin-1 and line ends"},
        {std::string("\x20\xAC\x01\x78", 4), "\x80\x9F", 0, "the euro sign and Y-diaeresis"},
        {std::string("\x04\x16\0!", 4), "?!", 1, "Cyrillic is not in the code page"},
        {std::string("\xD8\x3D\xDE\x00\0a", 6), "?a", 1, "a pair beyond the first plane"},
        {std::string("\xDE\x00\0a\xD8\x3D", 6), "?a?", 2, "lone surrogates"},
        {std::string("\0a\0", 3), "a?", 1, "a last byte without its partner"},
        {std::string("\0\0\0a", 4), std::string("\0a", 2), 0, "a zero character stays"},
        {"", "", 0, "nothing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        int bad = -1;
        EXPECT_EQ(CodePageFromUtf16(c.Units, true, &bad), c.Text);
        EXPECT_EQ(bad, c.Bad);
        bad = -1;
        EXPECT_EQ(CodePageFromUtf16(little(c.Units), false, &bad), c.Text);
        EXPECT_EQ(bad, c.Bad);
        // A substitute cannot be turned back into the lost character, so the way back is tried
        // just for the lossless cases. The third argument puts the byte-order mark in front.
        if (c.Bad == 0) {
            EXPECT_EQ(Utf16FromCodePage(c.Text, true), c.Units);
            EXPECT_EQ(Utf16FromCodePage(c.Text, false), little(c.Units));
            EXPECT_EQ(Utf16FromCodePage(c.Text, true, true), "\xFE\xFF" + c.Units);
            EXPECT_EQ(Utf16FromCodePage(c.Text, false, true), "\xFF\xFE" + little(c.Units));
        }
    }
}
