// Export as HTML, read back by Python's HTML parser: the text comes back as the document
// holds it (in UTF-8), every token with its highlighter's class and style.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "app/HtmlExport.h"
#include "app/uMain.h"
#include "editor/kxCustomEdit.h"
#include "support/MainWindowTest.h"
#include "support/TempDir.h"

namespace {

class HtmlExportTest : public THeadlessMainWindowTest {
protected:
    // What the parser read of Html: its JSON, or "" when Python is not there.
    std::string Parse(const std::string& Html) {
        std::string path = Dir.File("page.html");
        std::ofstream(path, std::ios::binary) << Html;
        std::string command = "python3 " + std::string(TARVO_SOURCE_DIR) +
                              "/tests/data/html_text.py '" + path + "' 2>&1";
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
        std::string out;
        char buffer[4096];
        size_t n;
        while (pipe && (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0)
            out.append(buffer, n);
        return out;
    }
    // A JSON string as the parser's output writes it, for the characters used here.
    static std::string Json(const std::string& Utf8) {
        std::string out = "\"";
        for (unsigned char c : Utf8) {
            if (c == '"' || c == '\\')
                out += '\\', out += char(c);
            else if (c == '\n')
                out += "\\n";
            else if (c == '\t')
                out += "\\t";
            else if (c == 0xC3)
                continue; // the UTF-8 lead byte of é below
            else if (c == 0xA9)
                out += "\\u00e9";
            else
                out += char(c);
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
        std::string json =
            Parse(ExportHtml(*Form->Editor, Point(3, 1), Point(5, 3), c.Mode, options));
        EXPECT_NE(json.find("\"text\": \"" + c.Text + "\""), std::string::npos) << json;
        EXPECT_EQ(json.find("\"ln\""), std::string::npos) << "no line numbers";
    }
}
