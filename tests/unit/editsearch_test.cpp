/*
 * Checks the pattern search of TkxEditSearch: its 1-based match columns, case folding, whole
 * words, double-byte characters and the shifting of columns after a replacement. The table tests
 * go through Search, which sets up a new engine and reads the result with Collect; tests about
 * state kept between searches hold on to one engine. The code page set with SetACP is shared by
 * the process and decides folding, delimiters and lead bytes, so the fixture puts 1252 back after
 * a test. At the end random texts compare the engine with two slow but simple searches.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "editor/kxEditSearch.h"
#include "platform/CodePage.h"
#include "platform/SysUtils.h"

namespace {

using TColumns = std::vector<int>;

// Runs the search and reads the list back through the index interface, so a caller checks the
// stored matches and not just the returned number.
TColumns Collect(TkxEditSearch& S, std::string_view Text) {
    int count = S.CollectMatches(Text);
    TColumns columns;
    for (int i = 0; i < S.MatchCount(); ++i)
        columns.push_back(S.Match(i));
    // The loop runs to MatchCount, so this ties the returned count to the length of the stored
    // list.
    EXPECT_EQ(count, int(columns.size()));
    return columns;
}

// The pattern is set before the modes, so the tables made for the default mode must be remade when
// case sensitivity is switched on.
TColumns Search(const std::string& Pattern, std::string_view Text, bool MatchCase, bool WholeWord) {
    TkxEditSearch s;
    s.SetPattern(Pattern);
    s.SetCaseSensitive(MatchCase);
    s.SetWholeWordsOnly(WholeWord);
    return Collect(s, Text);
}

// The oracle: every position tried in turn, characters lower-cased one by one, characters of
// the code page taken whole. A match may not start or end inside a double-byte character; its
// trail bytes compare exactly; a whole word has no letter or digit next to it.
class TNaiveSearch {
public:
    TNaiveSearch(std::string Pattern, bool MatchCase, bool WholeWord)
        : FPattern(std::move(Pattern)), FMatchCase(MatchCase), FWholeWord(WholeWord) {}

    TColumns Run(const std::string& Text) const {
        std::vector<size_t> starts = CharStarts(Text);
        // One entry more than the text has bytes: the end is a boundary too, and a match that
        // reaches it looks up isStart at the text's size.
        std::vector<bool> isStart(Text.size() + 1, false);
        for (size_t s : starts)
            isStart[s] = true;
        isStart[Text.size()] = true;
        TColumns found;
        const size_t m = FPattern.size();
        // Written as a sum because the sizes are unsigned: Text.size() - m would wrap to a huge
        // number for a text shorter than the pattern.
        for (size_t i = 0; i + m <= Text.size();) {
            if (isStart[i] && isStart[i + m] && Equal(Text, i, isStart) &&
                (!FWholeWord || WholeWord(Text, i, starts))) {
                found.push_back(int(i) + 1);
                // A match is stepped over whole, so matches do not overlap. A refused place moves
                // on by one byte only: in "xa.a.a" the whole word "a.a" fails at column 2 because
                // of the x, and is found at column 4.
                i += m;
            } else {
                ++i;
            }
        }
        return found;
    }

private:
    // Has to walk from the beginning, because a byte alone does not tell whether it is a trail
    // byte. A lead byte that ends the text has no partner and counts as one character.
    static std::vector<size_t> CharStarts(const std::string& Text) {
        std::vector<size_t> starts;
        for (size_t i = 0; i < Text.size();) {
            starts.push_back(i);
            i += IsDBCSLeadByte(uint8_t(Text[i])) && i + 1 < Text.size() ? 2 : 1;
        }
        return starts;
    }
    // Run has checked that the pattern fits at this place, so the text is not read past its end.
    bool Equal(const std::string& Text, size_t At, const std::vector<bool>& IsStart) const {
        for (size_t k = 0; k < FPattern.size(); ++k) {
            uint8_t t = uint8_t(Text[At + k]), p = uint8_t(FPattern[k]);
            // Behind the same lead byte "A" and "a" make two different characters, so folding a
            // trail byte would report a false match.
            bool trail = !IsStart[At + k];
            if (!FMatchCase && !trail) {
                t = CharLowerByte(t);
                p = CharLowerByte(p);
            }
            if (t != p)
                return false;
        }
        return true;
    }
    // The underscore is neither, so it separates words here, just as the engine's delimiter table
    // has it.
    static bool LetterOrDigit(unsigned C) {
        return (CharType3(C) & C3_ALPHA) || (C >= '0' && C <= '9');
    }
    // Start must be the beginning of a character. A pair is joined with the lead byte on top: \x82
    // followed by "a" (0x61) gives 0x8261.
    static unsigned CharAt(const std::string& Text, size_t Start) {
        auto b = [&](size_t k) { return unsigned(uint8_t(Text[k])); };
        bool pair = IsDBCSLeadByte(uint8_t(Text[Start])) && Start + 1 < Text.size();
        return pair ? (b(Start) << 8) | b(Start + 1) : b(Start);
    }
    bool WholeWord(const std::string& Text, size_t At, const std::vector<size_t>& Starts) const {
        if (At > 0) {
            size_t before = 0;
            // Finds the last character start before the match; the byte just before it may be a
            // trail byte. In "\x82" "afoo" the character before "foo" is the pair at offset 0, not
            // the letter "a".
            for (size_t s : Starts)
                if (s < At)
                    before = s;
            if (LetterOrDigit(CharAt(Text, before)))
                return false;
        }
        size_t after = At + FPattern.size();
        // A match that ends the text has no neighbour and counts as ending a word.
        return after >= Text.size() || !LetterOrDigit(CharAt(Text, after));
    }

    std::string FPattern;
    bool FMatchCase;
    bool FWholeWord;
};

// The first offset where the pattern stands through the folding alone, or -1.
ptrdiff_t FirstFolded(const std::string& Pattern, std::string_view Text, bool MatchCase) {
    // Folds byte by byte and takes no notice of pairs. In code page 932, "a" in "\x82" "aa" is
    // found at offset 1, inside the pair, although the first real match is at column 3.
    const uint8_t* fold = CaseFoldTable(MatchCase);
    for (size_t i = 0; i + Pattern.size() <= Text.size(); ++i) {
        size_t k = 0;
        while (k < Pattern.size() && fold[uint8_t(Text[i + k])] == fold[uint8_t(Pattern[k])])
            ++k;
        if (k == Pattern.size())
            return ptrdiff_t(i);
    }
    return -1;
}

class EditSearch : public ::testing::Test {
protected:
    // Runs after a failed assertion as well, so a test that stops in code page 932 does not pass
    // it on to the next one.
    void TearDown() override { SetACP(1252); }
};

} // namespace

TEST_F(EditSearch, EdgeCases) {
    // 301 characters are more than a byte can count. The text has 500 more x in front, so the
    // pattern starts at offset 500, column 501; its 301 characters and one x later comes column
    // 803.
    const std::string longPattern = std::string(300, 'x') + "y";
    const std::string longText = std::string(500, 'x') + longPattern + "x" + longPattern;
    // Expected columns are 1-based. With 256 times "a" in a text of 600 the matches start at 1 and
    // 257; a third would start at 513 and need 768 characters.
    const struct {
        const char* Name;
        std::string Pattern;
        std::string Text;
        bool MatchCase;
        bool WholeWord;
        TColumns Expected;
    } cases[] = {
        {"matches follow each other", "ab", "xabab", false, false, {2, 4}},
        {"matches do not overlap", "aa", "aaaa", false, false, {1, 3}},
        {"an odd run leaves its rest", "aa", "aaaaa", false, false, {1, 3}},
        {"case folded", "FOO", "foo Foo FOO fOo", false, false, {1, 5, 9, 13}},
        {"case kept", "FOO", "foo Foo FOO fOo", true, false, {9}},
        {"folding of Windows-1252 letters", "\xC4PFEL", "\xE4pfel \xC4PFEL", false, false, {1, 7}},
        {"whole word before a bracket", "foo", "foo(x)", false, true, {1}},
        {"the underscore delimits words", "foo", "foo_bar", false, true, {1}},
        {"a dot delimits words", "foo", "a.foo", false, true, {3}},
        {"not inside a longer word", "foo", "foobar food xfoo", false, true, {}},
        {"digits belong to words", "foo", "1foo foo2 foo", false, true, {11}},
        {"accented letters belong to words",
         "foo",
         "\xE9"
         "foo foo",
         false,
         true,
         {6}},
        {"whole line", "foo", "foo", false, true, {1}},
        {"blank line ends", "foo", " foo ", false, true, {2}},
        {"a rejected whole word lets an overlapping one through",
         "a.a",
         "xa.a.a",
         false,
         true,
         {4}},
        {"text shorter than the pattern", "abc", "ab", false, false, {}},
        {"empty text", "a", "", false, false, {}},
        {"one character", "a", "banana", false, false, {2, 4, 6}},
        {"last character repeated at once", "abb", "abbabababb", false, false, {1, 8}},
        {"last character repeated further back", "abcab", "abcabcabxabcab", false, false, {1, 10}},
        {"recheck after a failed comparison", "aab", "aaab aab", false, false, {2, 6}},
        {"recheck distance under folding", "AmA", "xamaamA", false, false, {2, 5}},
        {"recheck distance without folding", "AmA", "xAmAAmA AMA", true, false, {2, 5}},
        {"the window at the very end", "xyz", "abxyz", false, false, {3}},
        {"a pattern of 301 characters", longPattern, longText, true, false, {501, 803}},
        {"all of 256 characters alike",
         std::string(256, 'a'),
         std::string(600, 'a'),
         false,
         false,
         {1, 257}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Search(c.Pattern, c.Text, c.MatchCase, c.WholeWord), c.Expected);
    }
}

TEST_F(EditSearch, SwitchingTheCaseModeRemakesTheSkipTable) {
    // "Ab" case-sensitive skips 3 past an "a"; folded it must skip 2 or "xxab" is missed.
    TkxEditSearch s;
    s.SetCaseSensitive(true);
    s.SetPattern("Ab");
    EXPECT_EQ(Collect(s, "xxab xxAb"), (TColumns{8}));
    // The pattern is not set again after the switch, so the mode's setter has to see to the tables
    // itself.
    s.SetCaseSensitive(false);
    EXPECT_EQ(Collect(s, "xxab xxAb"), (TColumns{3, 8}));
    s.SetCaseSensitive(true);
    EXPECT_EQ(Collect(s, "xxab xxAb"), (TColumns{8}));
    // The same pattern set again keeps the tables of the mode in force.
    s.SetPattern("Ab");
    EXPECT_EQ(Collect(s, "ab Ab"), (TColumns{4}));
}

// Both engines are set up before either searches. Tables shared between them would follow the mode
// set last, and the folded engine would miss column 8.
TEST_F(EditSearch, EnginesDoNotShareACaseMode) {
    TkxEditSearch folded, exact;
    folded.SetPattern("Ab");
    exact.SetPattern("Ab");
    exact.SetCaseSensitive(true);
    EXPECT_EQ(Collect(folded, "xxAb xxab"), (TColumns{3, 8}));
    EXPECT_EQ(Collect(exact, "xxAb xxab"), (TColumns{3}));
}

// Refused in two places: when a search starts with no pattern set, and when an empty one is
// assigned.
TEST_F(EditSearch, AnEmptyPatternIsRefused) {
    TkxEditSearch s;
    try {
        s.CollectMatches("abc");
        ADD_FAILURE() << "searching without a pattern raised nothing";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Pattern is empty");
    }
    s.SetPattern("b");
    try {
        s.SetPattern("");
        ADD_FAILURE() << "an empty pattern was taken";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Pattern is empty");
    }
    // The refusal comes before anything changes: the old pattern is still there and still finds
    // its match.
    EXPECT_EQ(s.GetPattern(), "b");
    EXPECT_EQ(Collect(s, "abc"), (TColumns{2}));
}

// Zero can mean "no more matches" because columns start at 1. The texts are named strings that
// live through the walk, so they stay valid even if the engine keeps only a view between calls.
TEST_F(EditSearch, FirstAndNextMatchWalkTheTextOnce) {
    TkxEditSearch s;
    s.SetPattern("ab");
    const std::string text = "ab_ab_ab";
    EXPECT_EQ(s.FirstMatch(text), 1);
    EXPECT_EQ(s.NextMatch(), 4);
    EXPECT_EQ(s.NextMatch(), 7);
    EXPECT_EQ(s.NextMatch(), 0);
    EXPECT_EQ(s.NextMatch(), 0) << "the end stays the end";
    // A text too short for the pattern ends the walk over the one before.
    EXPECT_EQ(s.FirstMatch(text), 1);
    const std::string shortText = "a";
    // The short text finds nothing and must also drop the position in the earlier text; otherwise
    // NextMatch would go on there and return 4.
    EXPECT_EQ(s.FirstMatch(shortText), 0);
    EXPECT_EQ(s.NextMatch(), 0);
}

// The index is 0-based while the columns are 1-based, so zero is never a real column and can stand
// for an index out of range.
TEST_F(EditSearch, MatchesOutOfRangeAreZero) {
    TkxEditSearch s;
    s.SetPattern("a");
    EXPECT_EQ(s.MatchCount(), 0);
    EXPECT_EQ(s.Match(0), 0);
    s.CollectMatches("aa");
    EXPECT_EQ(s.Match(-1), 0);
    EXPECT_EQ(s.Match(1), 2);
    EXPECT_EQ(s.Match(2), 0);
    s.CollectMatches("b");
    EXPECT_EQ(s.MatchCount(), 0) << "each text starts a new list";
}

// The matches are at 2, 5, 9 and 14. Delta is the old length minus the new one and is subtracted
// from the columns strictly after Position: with 5 and 2, the 5 stays while 9 and 14 become 7 and
// 12.
TEST_F(EditSearch, ShiftMatchesMovesOnlyTheColumnsAfterTheReplacement) {
    const struct {
        int Position, Delta;
        TColumns Expected;
    } cases[] = {
        {5, 2, {2, 5, 7, 12}},   // a shorter replacement at column 5
        {2, -3, {2, 8, 12, 17}}, // a longer one at column 2
        {5, 0, {2, 5, 9, 14}},   {14, 4, {2, 5, 9, 14}}, {0, 1, {1, 4, 8, 13}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Position);
        TkxEditSearch s;
        s.SetPattern("ab");
        ASSERT_EQ(s.CollectMatches("xab.ab..ab...ab"), 4);
        s.ShiftMatches(c.Position, c.Delta);
        TColumns got;
        for (int i = 0; i < s.MatchCount(); ++i)
            got.push_back(s.Match(i));
        EXPECT_EQ(got, c.Expected);
    }
}

// The same byte changes its meaning with the code page: 0xE9 is a letter in 1252 and no part of a
// word in 932.
TEST_F(EditSearch, TheTablesFollowTheCodePage) {
    EXPECT_EQ(CaseFoldTable(false)[0xC4], 0xE4);
    EXPECT_EQ(CaseFoldTable(true)[0xC4], 0xC4);
    EXPECT_FALSE(WordDelimiters()[0xE9]);
    EXPECT_TRUE(WordDelimiters()['_']);
    EXPECT_TRUE(WordDelimiters()[0]);
    TkxEditSearch s;
    s.SetPattern("\xC4");
    EXPECT_EQ(Collect(s, "\xE4"), (TColumns{1}));
    SetACP(932);
    EXPECT_EQ(CaseFoldTable(false)[0xC4], 0xC4) << "only ASCII folds in a double-byte code page";
    EXPECT_TRUE(WordDelimiters()[0xE9]);
    // Nothing was set on the engine since the page changed, so it has to notice the change by
    // itself when it searches.
    EXPECT_EQ(Collect(s, "\xE4"), (TColumns{})) << "the engine's tables were made anew";
}

// Several literals are split because a letter such as "a" or "f" behind \x82 would be read as part
// of the hex escape.
TEST_F(EditSearch, DoubleByteCharactersStayWhole) {
    SetACP(932);
    const struct {
        const char* Name;
        std::string Pattern;
        std::string Text;
        bool WholeWord;
        TColumns Expected;
    } cases[] = {
        {"not on a trail byte",
         "a",
         "\x82"
         "a"
         "a",
         false,
         {3}},
        {"the whole character",
         "\x82"
         "a",
         "x\x82"
         "a",
         false,
         {2}},
        {"a trail byte is not folded",
         "\x82"
         "A",
         "\x82"
         "a\x82"
         "A",
         false,
         {3}},
        {"a pattern ending in a lead byte ends the text",
         "x\x82",
         "x\x82"
         "a x\x82",
         false,
         {5}},
        {"a pair before a word delimits it",
         "foo",
         "\x82"
         "afoo",
         true,
         {3}},
        {"a pair after a word delimits it",
         "foo",
         "foo\x82"
         "a",
         true,
         {1}},
        {"a lead byte alone at the end", "\x82", "ab\x82", false, {3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Folding is on throughout, which gives the trail byte case its point: "\x82" "A" must
        // pass over "\x82" "a" at column 1 and match at column 3.
        EXPECT_EQ(Search(c.Pattern, c.Text, false, c.WholeWord), c.Expected);
    }
}

TEST_F(EditSearch, AgreesWithANaiveSearchOnRandomTexts) {
    // Small alphabets make matches, near misses and repeated characters frequent.
    const struct {
        int CodePage;
        std::string Alphabet;
    } pages[] = {
        {1252, "aAbB_ .1\xE4\xC4"},
        {932, "aAbB_ .1\x82\x9F"},
    };
    // A fixed seed gives the same texts in every run, so a failure can be repeated.
    std::mt19937 random(20240515);
    // Bytes are drawn one by one, so in code page 932 lead bytes also turn up alone at the end or
    // followed by another lead byte.
    auto pick = [&](const std::string& Alphabet, int Length) {
        std::string s;
        for (int i = 0; i < Length; ++i)
            s += Alphabet[random() % Alphabet.size()];
        return s;
    };
    for (const auto& page : pages) {
        SetACP(page.CodePage);
        for (int round = 0; round < 4000; ++round) {
            // At least one character, because an empty pattern is refused with an exception. The
            // text may be empty, or shorter than the pattern.
            std::string pattern = pick(page.Alphabet, 1 + int(random() % 6));
            std::string text = pick(page.Alphabet, int(random() % 80));
            bool matchCase = random() % 2, wholeWord = random() % 2;
            TColumns expected = TNaiveSearch(pattern, matchCase, wholeWord).Run(text);
            // Searched as a view into a longer block, as a loaded line is: what follows the
            // text in memory must change nothing.
            std::string block = text + pick(page.Alphabet, 8);
            std::string_view view(block.data(), text.size());
            ASSERT_EQ(Search(pattern, view, matchCase, wholeWord), expected)
                << "code page " << page.CodePage << ", pattern \"" << pattern << "\", text \""
                << text << "\", match case " << matchCase << ", whole word " << wholeWord;
            // The first place that may hold a match looks at neither words nor characters,
            // so it comes no later than the first match.
            TkxEditSearch finder;
            finder.SetPattern(pattern);
            finder.SetCaseSensitive(matchCase);
            finder.SetWholeWordsOnly(wholeWord);
            // This is a 0-based offset, or -1, while matches are 1-based columns. Whole words are
            // set on the finder too, although the result must not depend on them.
            const ptrdiff_t candidate = finder.FirstCandidate(view);
            ASSERT_EQ(candidate, FirstFolded(pattern, view, matchCase))
                << "code page " << page.CodePage << ", pattern \"" << pattern << "\", text \""
                << text << "\", match case " << matchCase;
            // The different bases make "less than" right: a match at column 3 allows a candidate
            // at offset 2 at most. With no match the candidate may still exist, for instance
            // inside a pair.
            ASSERT_TRUE(expected.empty() || (candidate >= 0 && candidate < expected[0]));
        }
    }
}
