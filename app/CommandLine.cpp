/*
 * Turns the argument list into either a finished answer (Start false, with texts and exit code) or
 * the parameters for the editor. Nothing is printed here: the texts are returned for the caller to
 * write.
 */
#include "app/CommandLine.h"

#include "platform/Version.h"

namespace {

std::string UsageLine() {
    return std::string("Usage: ") + ProgramName() + " [OPTION]... [FILE]\n";
}

std::string HelpText() {
    return UsageLine() + "Edit UnrealScript sources.\n"
                         "FILE, when it names an existing file, is loaded at start.\n"
                         "\n"
                         "  -h, --help     print this help and exit\n"
                         "      --version  print the version and exit\n"
                         "      --         end the options: the next argument is the file\n";
}

std::string VersionText() {
    return std::string(ProgramName()) + " " + ProgramVersion() + "\n";
}

// The size test lets both "" and "-" through as parameters.
bool IsOption(const std::string& Arg) {
    return Arg.size() > 1 && Arg[0] == '-';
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
    // Index 0 is filled even for an empty list, so the file, when given, stands at index 1.
    result.Params.push_back(Args.empty() ? std::string(ProgramName()) : Args[0]);
    // Help and version are only noted during the scan, so a later unknown option still wins:
    // "--help --bogus" gives the usage error. With both noted, help is answered.
    bool help = false, version = false, options = true;
    for (size_t i = 1; i < Args.size(); ++i) {
        const std::string& arg = Args[i];
        // Only the first "--" is dropped: "-- --" names a file called "--".
        if (options && arg == "--")
            options = false;
        else if (options && (arg == "-h" || arg == "--help"))
            help = true;
        else if (options && arg == "--version")
            version = true;
        else if (options && IsOption(arg))
            return Answer(2, "",
                          std::string(ProgramName()) + ": unknown option '" + arg + "'\n" +
                              UsageLine() + "Try '" + ProgramName() +
                              " --help' for more information.\n");
        else
            result.Params.push_back(arg);
    }
    if (help)
        return Answer(0, HelpText(), "");
    if (version)
        return Answer(0, VersionText(), "");
    return result;
}
