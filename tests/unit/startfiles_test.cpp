// The files of the command line: FILE:LINE and +LINE, new files, and further files in
// windows of their own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/CommandLine.h"
#include "app/StartFiles.h"
#include "app/uMain.h"
#include "editor/kxCustomEdit.h"
#include "editor/kxKeyCmds.h"
#include "platform/Launcher.h"
#include "support/HeadlessTest.h"
#include "support/SocketFile.h"
#include "support/TempDir.h"

namespace {

void WriteFile(const std::string& Path, const std::string& Bytes) {
    std::ofstream(Path, std::ios::binary) << Bytes;
}

// Ten lines "line 1" .. "line 10".
std::string TenLines() {
    std::string text;
    for (int i = 1; i <= 10; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    return text;
}

} // namespace

TEST(StartFiles, ATrailingLineIsTakenOffUnlessTheWholeNameExists) {
    TTempDir dir;
    WriteFile(dir.File("Actor.uc"), "");
    WriteFile(dir.File("Odd.uc:7"), "");
    const struct {
        std::string Param;
        std::string Name;
        int Line;
    } cases[] = {
        {"Actor.uc:12", "Actor.uc", 12},
        {"Actor.uc", "Actor.uc", 0},
        // A file really named so opens as it is; a line after it is still a line.
        {"Odd.uc:7", "Odd.uc:7", 0},
        {"Odd.uc:7:3", "Odd.uc:7", 3},
        // A new file may have a line too.
        {"New.uc:5", "New.uc", 5},
        // No digits, no line: the name as it is.
        {"Actor.uc:", "Actor.uc:", 0},
        {"Actor.uc:x1", "Actor.uc:x1", 0},
        {"Actor.uc:0", "Actor.uc:0", 0},
        {":5", ":5", 0},
        {"Classes/:5", "Classes/:5", 0},
        {"Actor.uc:12345678901", "Actor.uc:12345678901", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Param);
        TStartFile file = ResolveStartFile(dir.File(c.Param));
        EXPECT_EQ(file.Name, dir.File(c.Name));
        EXPECT_EQ(file.Line, c.Line);
    }
}

TEST(StartFiles, APlusLineGoesWithTheNextFile) {
    using TArgs = std::vector<std::string>;
    const struct {
        TArgs Args;
        TArgs Params;
    } cases[] = {
        {{"tarvo", "+12", "Actor.uc"}, {"tarvo", "Actor.uc:12"}},
        {{"tarvo", "+3", "A.uc", "B.uc"}, {"tarvo", "A.uc:3", "B.uc"}},
        {{"tarvo", "A.uc", "+4", "B.uc"}, {"tarvo", "A.uc", "B.uc:4"}},
        // The last of two lines counts.
        {{"tarvo", "+1", "+2", "A.uc"}, {"tarvo", "A.uc:2"}},
        // A name after "--" may start with a dash, and still takes the line before it.
        {{"tarvo", "+5", "--", "-x.uc"}, {"tarvo", "-x.uc:5"}},
        // After "--", or with no digits, a plus is part of a name.
        {{"tarvo", "--", "+5"}, {"tarvo", "+5"}},
        {{"tarvo", "+x.uc"}, {"tarvo", "+x.uc"}},
        {{"tarvo", "+"}, {"tarvo", "+"}},
    };
    for (const auto& c : cases) {
        TCommandLine line = ParseCommandLine(c.Args);
        EXPECT_TRUE(line.Start);
        EXPECT_EQ(line.Params, c.Params);
    }
}

TEST(StartFiles, APlusLineWithoutAFileIsAUsageError) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"tarvo", "+12"}, {"tarvo", "A.uc", "+3"}}) {
        TCommandLine line = ParseCommandLine(args);
        EXPECT_FALSE(line.Start);
        EXPECT_EQ(line.ExitCode, 2);
        EXPECT_EQ(line.Err.substr(0, line.Err.find('\n')),
                  "tarvo: '" + args.back() + "' names no file");
    }
}

TEST(StartFiles, ANewWindowGetsTheAbsoluteNameAfterTheEndOfOptions) {
    THeadlessBackend& headless = THeadlessBackend::Current();
    headless.ResetScript();
    std::string cwd = std::filesystem::current_path().string();
    OpenInNewWindow("-odd.uc", 0);
    OpenInNewWindow("/src/Engine/Classes/../Classes/Actor.uc", 120);
    using TArgs = std::vector<std::string>;
    EXPECT_EQ(
        headless.Launcher.Started,
        (std::vector<TArgs>{{"--", cwd + "/-odd.uc"}, {"--", "/src/Engine/Classes/Actor.uc:120"}}));
    headless.ResetScript();
}

namespace {

class StartFilesWindowTest : public THeadlessTest {
protected:
    void SetUp() override {
        THeadlessTest::SetUp();
        Application->Title = "Tarvo";
    }
    // Starts the program as the process entry does: options read, then the window.
    TfrmMain* Start(std::vector<std::string> Args) {
        Args.insert(Args.begin(), "tarvo");
        TCommandLine line = ParseCommandLine(Args);
        EXPECT_TRUE(line.Start);
        std::vector<char*> argv;
        for (auto& a : line.Params)
            argv.push_back(a.data());
        SetCommandLine(int(argv.size()), argv.data());
        TfrmMain* form = Application->CreateForm<TfrmMain>();
        form->Show();
        return form;
    }
    TTempDir Dir;
};

} // namespace

TEST_F(StartFilesWindowTest, FileColonLineAndPlusLineOpenAtThatLine) {
    std::string path = Dir.File("Actor.uc");
    WriteFile(path, TenLines());
    const struct {
        std::vector<std::string> Args;
        int Line;
    } cases[] = {
        {{path + ":7"}, 7},
        {{"+4", path}, 4},
        // Past the end: the last line; 0 or none: the first.
        {{path + ":99"}, 10},
        {{path}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args[0]);
        TfrmMain* form = Start(c.Args);
        EXPECT_EQ(form->FileName(), path);
        EXPECT_EQ(form->Caption(), "Tarvo - Actor.uc");
        EXPECT_EQ(form->Editor->CaretPoint(), Point(1, c.Line));
        EXPECT_FALSE(form->Editor->GetModified());
        Application->Reset();
    }
}

// The window takes its real size after the start file is shown (a window manager sizes it):
// the line stands in the middle of the new size, the window stays full of text at the end,
// and once the caret has left the line a new size moves nothing.
TEST_F(StartFilesWindowTest, TheStartLineStaysInTheMiddleWhenTheWindowTakesItsSize) {
    std::string path = Dir.File("Long.uc");
    std::string text;
    for (int i = 1; i <= 200; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    WriteFile(path, text);
    for (int line : {150, 200}) {
        SCOPED_TRACE(line);
        TfrmMain* form = Start({path + ":" + std::to_string(line)});
        for (int height : {300, 700}) {
            form->SetBounds(0, 0, 640, height);
            int visible = form->Editor->VisibleLineCount();
            ASSERT_GT(visible, 2);
            EXPECT_EQ(form->Editor->TopLine(), std::min(line - visible / 2, 200 - visible + 1));
        }
        form->Editor->ProcessCommand(ecUp, 0, nullptr);
        int top = form->Editor->TopLine();
        form->SetBounds(0, 0, 640, 400);
        EXPECT_EQ(form->Editor->TopLine(), top);
        Application->Reset();
    }
}

TEST_F(StartFilesWindowTest, ARelativeNewFileIsNamedFromTheWorkingFolder) {
    std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(Dir.Path());
    TfrmMain* form = Start({"New.uc:3"});
    std::filesystem::current_path(before);
    EXPECT_EQ(form->FileName(), Dir.File("New.uc"));
    EXPECT_EQ(form->Caption(), "Tarvo - New.uc");
    EXPECT_EQ(form->Editor->LineCount(), 1);
}

TEST_F(StartFilesWindowTest, EachFurtherFileOpensInAWindowOfItsOwn) {
    std::string a = Dir.File("A.uc"), b = Dir.File("B.uc");
    WriteFile(a, "class A;\r\n");
    WriteFile(b, TenLines());
    TfrmMain* form = Start({a, "+5", b, Dir.File("New.uc")});
    EXPECT_EQ(form->FileName(), a);
    using TArgs = std::vector<std::string>;
    EXPECT_EQ(Headless.Launcher.Started,
              (std::vector<TArgs>{{"--", b + ":5"}, {"--", Dir.File("New.uc")}}));
}

TEST_F(StartFilesWindowTest, FurtherFilesOpenEvenWhenTheFirstCannotBeRead) {
    std::string path = Dir.File("socket.uc");
    TSocketFile socket(path);
    ASSERT_TRUE(socket.Bound());
    TfrmMain* form = Start({path, Dir.File("B.uc")});
    EXPECT_EQ(Headless.ErrorBoxes.size(), 1u);
    EXPECT_EQ(form->Caption(), "Tarvo - Untitled");
    ASSERT_EQ(Headless.Launcher.Started.size(), 1u);
    EXPECT_EQ(Headless.Launcher.Started[0].back(), Dir.File("B.uc"));
}
