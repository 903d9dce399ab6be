// The program's options and the parameters they leave for the editor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "platform/Version.h"

namespace {

using TArgs = std::vector<std::string>;

} // namespace

// Params keeps the program's name in front, and an empty argument list still gets it. Just the
// first "--" is taken out; a later one is a name.
TEST(CommandLine, FilesAreParametersAndOptionsAreNot) {
    const struct {
        TArgs Args;
        TArgs Params;
    } cases[] = {
        {{"tarvo"}, {"tarvo"}},
        {{"tarvo", "Actor.uc"}, {"tarvo", "Actor.uc"}},
        {{"tarvo", "Actor.uc", "Pawn.uc"}, {"tarvo", "Actor.uc", "Pawn.uc"}},
        // After "--" a name may begin with a dash; "-" alone is a name too.
        {{"tarvo", "--", "--help"}, {"tarvo", "--help"}},
        {{"tarvo", "--", "-x.uc", "--"}, {"tarvo", "-x.uc", "--"}},
        {{"tarvo", "-"}, {"tarvo", "-"}},
        {{}, {"tarvo"}},
    };
    for (const auto& c : cases) {
        TCommandLine line = ParseCommandLine(c.Args);
        // The last case has no arguments at all, so the index needs the check.
        SCOPED_TRACE(c.Args.size() > 1 ? c.Args[1] : "");
        EXPECT_TRUE(line.Start);
        EXPECT_EQ(line.Params, c.Params);
        EXPECT_EQ(line.Out + line.Err, "");
    }
}

// An unknown option outranks --help, and --help outranks --version even when it comes after it. A
// file name beside them does not start the editor.
TEST(CommandLine, HelpVersionAndUnknownOptionsAnswerWithoutTheEditor) {
    std::string usage = "Usage: tarvo [OPTION]... [[+LINE] FILE[:LINE]]...\n";
    std::string version = std::string("tarvo ") + ProgramVersion() + "\n";
    const struct {
        TArgs Args;
        int ExitCode;
        std::string OutStart; // Out begins with it
        std::string Err;
    } cases[] = {
        {{"tarvo", "--help"}, 0, usage, ""},
        {{"tarvo", "-h", "Actor.uc"}, 0, usage, ""},
        {{"tarvo", "--version"}, 0, version, ""},
        {{"tarvo", "--version", "--help"}, 0, usage, ""},
        // An unknown option is an error even beside --help, and names itself.
        {{"tarvo", "--help", "--colour"},
         2,
         "",
         "tarvo: unknown option '--colour'\n" + usage +
             "Try 'tarvo --help' for more information.\n"},
        {{"tarvo", "Actor.uc", "-x"},
         2,
         "",
         "tarvo: unknown option '-x'\n" + usage + "Try 'tarvo --help' for more information.\n"},
    };
    for (const auto& c : cases) {
        TCommandLine line = ParseCommandLine(c.Args);
        SCOPED_TRACE(c.Args[1]);
        EXPECT_FALSE(line.Start);
        EXPECT_EQ(line.ExitCode, c.ExitCode);
        // The help goes on after the usage line, so just its start is compared.
        EXPECT_EQ(line.Out.substr(0, c.OutStart.size()), c.OutStart);
        // An empty OutStart matches any text, so this makes sure that the error cases leave Out
        // empty.
        EXPECT_EQ(line.Out.empty(), c.OutStart.empty());
        EXPECT_EQ(line.Err, c.Err);
    }
    std::string help = ParseCommandLine({"tarvo", "--help"}).Out;
    // The two blanks after "--" find the row of the bare "--"; without them the other options
    // would match.
    for (const char* option : {"-h, --help", "--version", "--  "})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    EXPECT_EQ(ParseCommandLine({"tarvo", "--version"}).Out, version);
}
