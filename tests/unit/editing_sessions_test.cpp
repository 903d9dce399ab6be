// Random editing sessions under fixed seeds, on short sources and on sources of the corpus:
// every step keeps the highlighter ranges and the window right, and undoing everything gives
// back the start text byte for byte, redoing it the edited text. A failing seed shows the
// shortest session that still fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/EditingSession.h"

namespace fs = std::filesystem;

namespace {

void Check(const TEditSession& Session, bool EveryStep, const std::string& What) {
    std::string failure = PlaySession(Session, EveryStep);
    if (failure.empty())
        return;
    TEditSession shortest = ShrinkSession(Session, EveryStep);
    ADD_FAILURE() << What << ": " << failure
                  << "\nthe shortest session that fails: " << PlaySession(shortest, EveryStep)
                  << "\n"
                  << shortest.Describe();
}

} // namespace

TEST(EditingSessions, ShortSources) {
    for (uint32_t seed = 1; seed <= 80; ++seed) {
        std::mt19937 rng(seed);
        Check(RandomSession(seed, SmallSourceText(rng), 500), true, "seed " + std::to_string(seed));
    }
}

// Double-byte characters in code page 932 (0x82 0xA0 is one), where no edit may split one.
TEST(EditingSessions, DoubleByteCharacters) {
    const char* lines[] = {"S = \"\x82\xA0\x82\xA2\x82\xA4\";", "\t\x88\x9F\x88\xA0 x;",
                           "// \x82\xA0 \x82\xA2  ",
                           "a\x82\xA0"
                           "b\x82\xA2"
                           "c"};
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        std::mt19937 rng(seed);
        std::string text;
        for (int i = 0; i < 6; ++i)
            text += std::string(lines[rng() % 4]) + "\r\n";
        TEditSession session = RandomSession(seed, text, 300);
        session.CodePage = 932;
        Check(session, true, "seed " + std::to_string(seed));
    }
}

namespace {

// Sources of the corpus in 8-bit text, spread over the whole of it by name.
std::vector<fs::path> CorpusSources(size_t Count) {
    fs::path corpus = fs::path(TARVO_CORPUS_DIR) / "uc";
    std::vector<fs::path> all;
    if (!fs::exists(corpus))
        return all;
    for (const auto& e : fs::recursive_directory_iterator(corpus)) {
        if (e.path().extension() != ".uc" || e.file_size() > 40000)
            continue;
        std::ifstream in(e.path(), std::ios::binary);
        char mark[2] = {};
        in.read(mark, 2);
        if ((mark[0] == '\xFF' && mark[1] == '\xFE') || (mark[0] == '\xFE' && mark[1] == '\xFF'))
            continue;
        all.push_back(e.path());
    }
    std::sort(all.begin(), all.end());
    std::vector<fs::path> chosen;
    for (size_t i = 0; i < Count && !all.empty(); ++i)
        chosen.push_back(all[i * all.size() / Count]);
    return chosen;
}

std::string FileText(const fs::path& Path) {
    std::ifstream in(Path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(EditingSessions, CorpusSources) {
    std::vector<fs::path> sources = CorpusSources(8);
    if (sources.empty())
        GTEST_SKIP() << "no corpus";
    uint32_t seed = 1000;
    for (const fs::path& source : sources) {
        std::string text = FileText(source);
        for (int n = 0; n < 3; ++n, ++seed)
            Check(RandomSession(seed, text, 400), true,
                  source.filename().string() + ", seed " + std::to_string(seed));
    }
}

// The seeds of the fuzz target, and what it found, as the target reads them.
TEST(EditingSessions, FuzzSeeds) {
    fs::path seeds = fs::path(TARVO_SOURCE_DIR) / "tests/fuzz/editing_seeds";
    int played = 0;
    for (const auto& e : fs::directory_iterator(seeds)) {
        std::string bytes = FileText(e.path());
        Check(SessionFromBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), true,
              e.path().filename().string());
        ++played;
    }
    EXPECT_GE(played, 4);
}
