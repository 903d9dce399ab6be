/*
 * Sorts the arguments into options, which are answered with a text and an exit code, and file
 * parameters, which are handed on for the start. One pass collects flags and files and the outcome
 * is settled after it, except that an unknown option ends the pass at once, even behind a help
 * request. The helpers classify a single argument or build one of the texts.
 */
#include "app/CommandLine.h"

#include "platform/Version.h"

namespace {

std::string UsageLine() {
    return std::string("Usage: ") + ProgramName() + " [OPTION]... [[+LINE] FILE[:LINE]]...\n";
}

std::string HelpText() {
    return UsageLine() +
           "Edit UnrealScript sources.\n"
           "The first FILE opens in this window, each further one in a window of its\n"
           "own. A FILE that does not exist yet starts an empty document of that name.\n"
           "+LINE or FILE:LINE opens the file at that line (a file whose name ends in\n"
           "':' and digits, and that exists, is opened as it is).\n"
           "\n"
           "  -h, --help     print this help and exit\n"
           "      --version  print the version and exit\n"
           "      --         end the options: the next argument is the file\n";
}

std::string VersionText() {
    return std::string(ProgramName()) + " " + ProgramVersion() + "\n";
}

// A lone "-" is no option and so becomes a file parameter. "--" would match here, which is why the
// parser tests for it and for the known options first.
bool IsOption(const std::string& Arg) {
    return Arg.size() > 1 && Arg[0] == '-';
}

// "+LINE": a plus and digits.
bool IsLineOption(const std::string& Arg) {
    // The size test keeps a lone "+" a file name, as the search for a non-digit finds nothing in
    // it.
    return Arg.size() > 1 && Arg[0] == '+' &&
           Arg.find_first_not_of("0123456789", 1) == std::string::npos;
}

std::string UsageError(const std::string& What) {
    return std::string(ProgramName()) + ": " + What + "\n" + UsageLine() + "Try '" + ProgramName() +
           " --help' for more information.\n";
}

TCommandLine Answer(int ExitCode, std::string Out, std::string Err) {
    TCommandLine result;
    result.Start = false;
    result.ExitCode = ExitCode;
    result.Out = std::move(Out);
    result.Err = std::move(Err);
    return result;
}

} // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& Args) {
    TCommandLine result;
    result.Params.push_back(Args.empty() ? std::string(ProgramName()) : Args[0]);
    bool help = false, version = false, options = true;
    // A "+LINE" waiting for the file it belongs to.
    std::string line;
    for (size_t i = 1; i < Args.size(); ++i) {
        const std::string& arg = Args[i];
        if (options && arg == "--")
            options = false;
        else if (options && (arg == "-h" || arg == "--help"))
            help = true;
        else if (options && arg == "--version")
            version = true;
        else if (options && IsOption(arg))
            return Answer(2, "", UsageError("unknown option '" + arg + "'"));
        else if (options && IsLineOption(arg))
            line = arg.substr(1);
        else {
            // The line rides on the name as FILE:LINE, which the start takes apart again.
            result.Params.push_back(line.empty() ? arg : arg + ":" + line);
            // The line serves one file only: "+12 a.uc b.uc" yields "a.uc:12" and "b.uc".
            line.clear();
        }
    }
    // Tested after the loop, since the file or a help request may still follow the "+LINE".
    if (!line.empty() && !help && !version)
        return Answer(2, "", UsageError("'+" + line + "' names no file"));
    // Help wins when the version is asked for too.
    if (help)
        return Answer(0, HelpText(), "");
    if (version)
        return Answer(0, VersionText(), "");
    return result;
}
