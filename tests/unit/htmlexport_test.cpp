// Export as HTML, read back by Python's HTML parser: the text comes back as the document
// holds it (in UTF-8), every token with its highlighter's class and style.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/HtmlExport.h"
#include "app/uMain.h"
#include "editor/kxCustomEdit.h"
#include "editor/kxHighlighter.h"
#include "platform/CodePage.h"
#include "platform/Forms.h"
#include "support/MainWindowTest.h"
#include "support/TempDir.h"

namespace {

class HtmlExportTest : public THeadlessMainWindowTest {
protected:
    // What Command printed, its errors included.
    static std::string Output(const std::string& Command) {
        std::string command = Command + " 2>&1";
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
        std::string out;
        char buffer[4096];
        size_t n;
        while (pipe && (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0)
            out.append(buffer, n);
        return out;
    }
    std::string Written(const std::string& Name, const std::string& Bytes) {
        std::string path = Dir.File(Name);
        std::ofstream(path, std::ios::binary) << Bytes;
        return path;
    }
    // What the parser read of Html: its JSON. With Source (the document's text in the code
    // page), it also says whether the page's text is that text decoded.
    std::string Parse(const std::string& Html, const std::string& Source = "") {
        std::string command = "python3 '" + std::string(TARVO_SOURCE_DIR) +
                              "/tests/data/html_text.py' '" + Written("page.html", Html) + "'";
        if (!Source.empty())
            command += " '" + Written("source.txt", Source) + "'";
        return Output(command);
    }
    // What the HTML parser of libxml2 says about Html: nothing when it is valid.
    std::string Lint(const std::string& Html) {
        return Output("xmllint --html --noout '" + Written("lint.html", Html) + "'");
    }
    // The text of the page's <pre> as libxml2 reads it, in UTF-8.
    std::string LintedText(const std::string& Html) {
        return Output("xmllint --html --xpath 'string(//pre)' '" + Written("lint.html", Html) +
                      "'");
    }
    static bool HaveXmllint() { return std::system("xmllint --version >/dev/null 2>&1") == 0; }
    // A JSON string as the parser's output writes it (UTF-8 kept, controls escaped).
    static std::string Json(const std::string& Utf8) {
        std::string out = "\"";
        for (unsigned char c : Utf8) {
            if (c == '"' || c == '\\')
                out += '\\', out += char(c);
            else if (c == '\n')
                out += "\\n";
            else if (c == '\t')
                out += "\\t";
            else if (c < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", c);
                out += escape;
            } else {
                out += char(c);
            }
        }
        return out + "\"";
    }
    bool HavePython() { return std::system("python3 -c pass >/dev/null 2>&1") == 0; }
    TTempDir Dir;
};

} // namespace

TEST_F(HtmlExportTest, TheWholeDocumentComesBackAsItsTextWithItsClasses) {
    if (!HavePython())
        GTEST_SKIP() << "python3 is not installed";
    // Markup characters, a quote, a tab and a Windows-1252 letter.
    Form->Editor->SetText("class A; // <b> & \"q\" caf\xE9\r\n\tvar int X;\r\n");
    THtmlExportOptions options;
    options.Title = "A & B.uc";
    std::string json = Parse(ExportHtml(*Form->Editor, options));
    EXPECT_NE(json.find("\"charset\": \"utf-8\""), std::string::npos) << json;
    std::string text = "class A; // <b> & \"q\" caf\xC3\xA9\n\tvar int X;\n";
    EXPECT_NE(json.find("\"text\": " + Json(text)), std::string::npos) << json;
    for (const char* cls : {"\"ln\"", "\"tk-comment\"", "\"tk-reserved-word\""})
        EXPECT_NE(json.find(cls), std::string::npos) << cls << " in " << json;
    // The main window's colours: comments grey and italic, keywords blue and bold.
    EXPECT_NE(json.find(".tk-comment { color: #808080; background: #ffffff; font-style: italic; }"),
              std::string::npos)
        << json;
    EXPECT_NE(
        json.find(".tk-reserved-word { color: #0000ff; background: #ffffff; font-weight: bold; }"),
        std::string::npos)
        << json;
}

TEST_F(HtmlExportTest, APartIsCutAsTheSelectionModeCutsIt) {
    if (!HavePython())
        GTEST_SKIP() << "python3 is not installed";
    Form->Editor->SetText("abcdef\r\nghijkl\r\nmnopqr\r\n");
    THtmlExportOptions options;
    options.LineNumbers = false;
    const struct {
        TSelectionMode Mode;
        std::string Text;
    } cases[] = {
        {smNormal, "cdef\\nghijkl\\nmnop\\n"},
        {smColumn, "cd\\nij\\nop\\n"},
        {smLine, "abcdef\\nghijkl\\nmnopqr\\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Mode));
        std::string json =
            Parse(ExportHtml(*Form->Editor, Point(3, 1), Point(5, 3), c.Mode, options));
        EXPECT_NE(json.find("\"text\": \"" + c.Text + "\""), std::string::npos) << json;
        EXPECT_EQ(json.find("\"ln\""), std::string::npos) << "no line numbers";
    }
}

namespace fs = std::filesystem;

TEST_F(HtmlExportTest, TheEdgesOfTheTextSurviveTheParsersRules) {
    if (!HavePython())
        GTEST_SKIP() << "python3 is not installed";
    const struct {
        const char* What;
        std::string Document;
        TPoint From, To; // the whole document when From.Y is 0
        std::string Text;
    } cases[] = {
        // A parser drops a line break right after <pre>; the first empty line must stay.
        {"first line empty", "\r\nabc\r\n", {0, 0}, {0, 0}, "\nabc\n"},
        {"empty document", "", {0, 0}, {0, 0}, "\n"}, // one empty line, as its save writes
        // As a copy takes it: the caret at the start of a line selects none of it.
        {"ends at a line's start",
         "abcdef\r\nghijkl\r\nmnopqr\r\n",
         {3, 1},
         {1, 3},
         "cdef\nghijkl\n"},
        {"within one line", "abcdef\r\n", {2, 1}, {4, 1}, "bc\n"},
        // Controls have no place in HTML text: they show as their pictures.
        {"control characters",
         "a\x01"
         "b\x0c"
         "c\x1b"
         "d\x7f\r\n",
         {0, 0},
         {0, 0},
         "a\xE2\x90\x81"
         "b\xE2\x90\x8C"
         "c\xE2\x90\x9B"
         "d\xE2\x90\xA1\n"},
    };
    for (bool numbers : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.What) + (numbers ? ", numbered" : ""));
            Form->Editor->SetText(c.Document);
            THtmlExportOptions options;
            options.LineNumbers = numbers;
            std::string html = c.From.Y == 0
                                   ? ExportHtml(*Form->Editor, options)
                                   : ExportHtml(*Form->Editor, c.From, c.To, smNormal, options);
            std::string json = Parse(html);
            EXPECT_NE(json.find("\"text\": " + Json(c.Text) + ","), std::string::npos) << json;
            if (HaveXmllint()) {
                EXPECT_EQ(Lint(html), "");
            }
        }
    }
}

TEST_F(HtmlExportTest, Windows1252LettersComeOutAsTheirUtf8) {
    if (!HaveXmllint())
        GTEST_SKIP() << "xmllint is not installed";
    const struct {
        unsigned char Byte;
        std::string Utf8;
    } cases[] = {
        {0xE9, "\xC3\xA9"},     // é
        {0x80, "\xE2\x82\xAC"}, // the euro sign
        {0x9F, "\xC5\xB8"},     // Ÿ
        {0x85, "\xE2\x80\xA6"}, // the ellipsis
        {0xA0, "\xC2\xA0"},     // the no-break space
        {0xFF, "\xC3\xBF"},     // ÿ
        {0x81, "\xC2\x81"},     // undefined in the code page: the control of its value
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Byte));
        Form->Editor->SetText(std::string("x") + char(c.Byte) + "y\r\n");
        THtmlExportOptions options;
        options.LineNumbers = false;
        std::string html = ExportHtml(*Form->Editor, options);
        EXPECT_NE(html.find(c.Utf8), std::string::npos) << html;
        EXPECT_EQ(Lint(html), "");
        // Read back by a parser that takes Latin-1 unless the page says otherwise.
        EXPECT_EQ(LintedText(html), "\nx" + c.Utf8 + "y\n\n");
    }
}

TEST_F(HtmlExportTest, TheMenuItemAsksForLineNumbersAfterTheFileName) {
    if (!HavePython())
        GTEST_SKIP() << "python3 is not installed";
    const char* const filter = "HTML Files|*.html;*.htm|All Files|*";
    const struct {
        int Answer;
        bool Written;
        bool Numbered;
    } cases[] = {{IDYES, true, true}, {IDNO, true, false}, {IDCANCEL, false, false}};
    Form->Editor->SetText("class A;\r\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Answer);
        std::string path = Dir.File("A" + std::to_string(c.Answer) + ".html");
        Dialogs.ExpectSave("Export as HTML", filter, path);
        Headless.ExpectMessageBox("Include line numbers?", "Export as HTML",
                                  MB_YESNOCANCEL | MB_ICONQUESTION, c.Answer);
        if (c.Written)
            Form->ExportHtml1->Click();
        else
            EXPECT_THROW(Form->ExportHtml1->Click(), EAbort) << "Cancel stops silently";
        ASSERT_EQ(fs::exists(path), c.Written);
        if (!c.Written)
            continue;
        std::ifstream file(path, std::ios::binary);
        std::string json = Parse(std::string(std::istreambuf_iterator<char>(file), {}));
        EXPECT_NE(json.find("\"text\": \"class A;\\n\""), std::string::npos) << json;
        EXPECT_EQ(json.find("\"ln\"") != std::string::npos, c.Numbered) << json;
    }
    // A cancelled save dialog asks nothing more.
    Dialogs.ExpectSaveCancelled("Export as HTML", filter);
    EXPECT_THROW(Form->ExportHtml1->Click(), EAbort);
    EXPECT_EQ(Headless.MessageBoxes.size(), 3u);
}

namespace {

// "Reserved Word" as the page names its class: "tk-reserved-word".
std::string ClassName(const std::string& AttributeName) {
    std::string name = "tk-";
    for (char c : AttributeName) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += char(std::tolower(static_cast<unsigned char>(c)));
        else if (name.back() != '-')
            name += '-';
    }
    return name;
}

// The document as runs of [class, text] in UTF-8, as the highlighter cuts it, the runs of
// one class joined; a line break is a run of no class.
std::vector<std::pair<std::string, std::string>> Runs(const TkxCustomEdit& Editor) {
    std::vector<std::pair<std::string, std::string>> runs;
    auto add = [&](const std::string& Class, const std::string& Text) {
        if (Text.empty())
            return;
        if (!runs.empty() && runs.back().first == Class)
            runs.back().second += Text;
        else
            runs.emplace_back(Class, Text);
    };
    TkxCustomHighLighter* highlighter = Editor.GetHighLighter();
    highlighter->ResetRange();
    for (int y = 0; y < Editor.LineCount(); ++y) {
        highlighter->SetLine(std::string(Editor.Lines()->LineView(y)), y);
        for (; !highlighter->GetEol(); highlighter->Next()) {
            const TkxHighLightAttributes* attribute = highlighter->GetTokenAttribute();
            add(attribute ? ClassName(attribute->Name()) : "",
                Utf8FromCodePage(highlighter->GetToken()));
        }
        add("", "\n");
    }
    return runs;
}

// Where A and B part first, with a little of each around it.
std::string FirstDifference(const std::string& A, const std::string& B) {
    size_t at =
        std::mismatch(A.begin(), A.begin() + std::min(A.size(), B.size()), B.begin()).first -
        A.begin();
    size_t from = at < 60 ? 0 : at - 60;
    return "at " + std::to_string(at) + ":\n  " + A.substr(from, 120) + "\n  " +
           B.substr(from, 120);
}

bool IsUtf16(const std::string& Bytes) {
    return Bytes.starts_with("\xFF\xFE") || Bytes.starts_with("\xFE\xFF");
}

} // namespace

TEST_F(HtmlExportTest, CorpusSourcesComeBackAsTheirTextAndTokens) {
    fs::path corpus = fs::path(TARVO_CORPUS_DIR) / "uc";
    if (!fs::exists(corpus))
        GTEST_SKIP() << "no corpus";
    if (!HavePython())
        GTEST_SKIP() << "python3 is not installed";
    // The code-page sources with letters outside ASCII, and the longest one.
    std::vector<fs::path> sources;
    fs::path longest;
    uintmax_t longestSize = 0;
    for (const auto& e : fs::recursive_directory_iterator(corpus)) {
        if (e.path().extension() != ".uc")
            continue;
        std::ifstream file(e.path(), std::ios::binary);
        std::string bytes(std::istreambuf_iterator<char>(file), {});
        if (IsUtf16(bytes))
            continue;
        if (std::any_of(bytes.begin(), bytes.end(), [](char c) { return c & 0x80; }))
            sources.push_back(e.path());
        else if (bytes.size() > longestSize)
            longest = e.path(), longestSize = bytes.size();
    }
    ASSERT_FALSE(sources.empty()) << "some corpus sources hold bytes outside ASCII";
    sources.push_back(longest);
    for (const fs::path& source : sources) {
        SCOPED_TRACE(source.filename().string());
        Form->LoadDocument(source.string());
        ASSERT_GT(Form->Editor->LineCount(), 10);
        std::string runs = "\"runs\": [";
        for (const auto& [cls, text] : Runs(*Form->Editor))
            runs += (runs.back() == '[' ? "[" : ", [") + Json(cls) + ", " + Json(text) + "]";
        runs += "]";
        for (bool numbers : {false, true}) {
            SCOPED_TRACE(numbers ? "numbered" : "plain");
            THtmlExportOptions options;
            options.Title = source.filename().string();
            options.LineNumbers = numbers;
            std::string html = ExportHtml(*Form->Editor, options);
            std::string json = Parse(html, Form->Editor->GetText());
            EXPECT_NE(json.find("\"source_matches\": true"), std::string::npos)
                << json.substr(json.find("\"source_matches\""));
            size_t at = json.find("\"runs\": [");
            ASSERT_NE(at, std::string::npos) << json.substr(0, 200);
            std::string got = json.substr(at, runs.size());
            EXPECT_EQ(got, runs) << FirstDifference(got, runs);
            // Every class the page uses has its rule.
            for (const auto& [cls, text] : Runs(*Form->Editor)) {
                if (!cls.empty()) {
                    EXPECT_NE(json.find("." + cls + " {"), std::string::npos) << cls;
                }
            }
            if (HaveXmllint()) {
                EXPECT_EQ(Lint(html), "");
            }
        }
    }
}
