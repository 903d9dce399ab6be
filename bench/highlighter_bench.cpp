// Tokenizer throughput of the two UnrealScript highlighters, in bytes per second, on the real
// sources of the corpus and on a generated 50 MB text.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "highlighters/UnrealScriptParser.h"
#include "highlighters/UnrealScriptParser2.h"

namespace fs = std::filesystem;

namespace {

// Lines are kept without their breaks, and Bytes adds one byte for each break, so "{" counts as 2.
// A CRLF pair also counts as one.
struct TText {
    std::vector<std::string> Lines;
    size_t Bytes = 0;
    void Add(std::string Line) {
        // The size is read before the move below empties Line.
        Bytes += Line.size() + 1;
        Lines.push_back(std::move(Line));
    }
};

// Splits at LF, CR or CRLF. "a\r\n\nb" gives "a", "" and "b": blank lines are kept, and a last
// line without a break is added only if it has text, so a closing break makes no extra line.
void AddLines(TText& Text, const std::string& Content) {
    std::string line;
    for (size_t i = 0; i < Content.size(); ++i) {
        char c = Content[i];
        if (c == '\r' || c == '\n') {
            // Steps over the LF of a CRLF pair, which would otherwise add a blank line after each
            // real one.
            if (c == '\r' && i + 1 < Content.size() && Content[i + 1] == '\n')
                ++i;
            Text.Add(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty())
        Text.Add(line);
}

// Reads the files once, on the first call, and keeps them for later benchmarks. Without the folder
// the text stays empty, which Tokenize reports as an error.
const TText& Corpus() {
    static TText text = [] {
        TText t;
        fs::path dir = fs::path(TARVO_CORPUS_DIR) / "uc";
        if (fs::exists(dir))
            for (const auto& entry : fs::recursive_directory_iterator(dir))
                if (entry.is_regular_file() && entry.path().extension() == ".uc") {
                    std::ifstream in(entry.path(), std::ios::binary);
                    std::ostringstream s;
                    s << in.rdbuf();
                    // UTF-16 files would end at their first zero byte.
                    if (s.str().find('\0') == std::string::npos)
                        AddLines(t, s.str());
                }
        return t;
    }();
    return text;
}

// Typical UnrealScript: declarations, code, comments of every kind, literals.
const TText& Generated() {
    static TText text = [] {
        static const char* const templates[] = {
            "class Monster%d extends ScriptedPawn config(User);",
            "/** Documentation for item %d",
            "  * continues over lines and ends here */",
            "var() config int Health%d, Armour; // the starting values",
            "simulated function bool TakeDamage%d(int Damage, Pawn Instigator, vector HitLocation)",
            "{",
            "    local float Scale;",
            "    if (Damage > 0 && Instigator != None || bDeleteMe)",
            "        Scale = 1.0e+5 * FRand() - 0x1F + Health%d >>> 2;",
            "    Log(\"Damage \\\"taken\\\": \" $ Damage $ 'SomeName');",
            "    /* a block comment %d",
            "       spanning two lines */ return Super.TakeDamage(Damage);",
            "}",
            "",
            "defaultproperties",
            "{",
            "    Health%d=100",
            "    MenuName=\"Monster number %d\"",
            "}",
        };
        TText t;
        // 52,428,800 bytes. The size is tested only between rounds of the templates, so the last
        // round is completed and the text ends a little above this, with no comment or block left
        // open.
        const size_t target = 50u << 20;
        char buffer[256];
        for (int n = 0; t.Bytes < target; ++n)
            for (const char* line : templates) {
                // Templates without %d simply ignore n. A literal percent sign in a template would
                // have to be doubled.
                std::snprintf(buffer, sizeof buffer, line, n);
                t.Add(buffer);
            }
        return t;
    }();
    return text;
}

// Scans every line from the range the line before ended in, as a full rescan does.
template <typename THighlighter, bool WithText>
void Tokenize(benchmark::State& State, const TText& Text) {
    if (Text.Lines.empty()) {
        State.SkipWithError("no input");
        return;
    }
    // One highlighter serves all passes, so its construction is not timed; ResetRange makes each
    // pass start from the same state instead of the one the last line left.
    THighlighter h(nullptr);
    size_t tokens = 0;
    for (auto _ : State) {
        h.ResetRange();
        TkxRange range = h.GetRange();
        for (size_t i = 0; i < Text.Lines.size(); ++i) {
            h.SetRange(range);
            // The range goes in before the line, and the loop reads a token before its first Next,
            // so SetLine has to leave the first token current.
            h.SetLine(Text.Lines[i], int(i));
            for (; !h.GetEol(); h.Next()) {
                benchmark::DoNotOptimize(h.GetTokenPos());
                benchmark::DoNotOptimize(h.GetTokenAttribute());
                // Decided at compile time: without WithText the loop holds no GetToken call, not
                // even a test for it.
                if constexpr (WithText)
                    benchmark::DoNotOptimize(h.GetToken());
                ++tokens;
            }
            // Read once the line is used up. It carries an open block comment into the next line,
            // as with the two-line comments in the generated text.
            range = h.GetRange();
        }
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(Text.Bytes));
    // The count runs over all passes; kIsRate divides it by the elapsed time and so shows tokens
    // per second.
    State.counters["tokens"] = benchmark::Counter(double(tokens), benchmark::Counter::kIsRate);
}

void BM_TokenizeCorpus(benchmark::State& State) {
    // The text is built while the argument is evaluated, before the timed loop starts.
    Tokenize<TUnrealScriptParser2, false>(State, Corpus());
}
void BM_TokenizeCorpusWithText(benchmark::State& State) {
    // Set against BM_TokenizeCorpus, the extra time is the cost of fetching each token's text.
    Tokenize<TUnrealScriptParser2, true>(State, Corpus());
}
void BM_TokenizeGenerated50MB(benchmark::State& State) {
    Tokenize<TUnrealScriptParser2, false>(State, Generated());
}
// The highlighter with directives.
void BM_DirectivesTokenizeCorpus(benchmark::State& State) {
    Tokenize<TUnrealScriptParser, false>(State, Corpus());
}
void BM_DirectivesTokenizeGenerated50MB(benchmark::State& State) {
    Tokenize<TUnrealScriptParser, false>(State, Generated());
}

} // namespace

BENCHMARK(BM_TokenizeCorpus)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TokenizeCorpusWithText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TokenizeGenerated50MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectivesTokenizeCorpus)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectivesTokenizeGenerated50MB)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
