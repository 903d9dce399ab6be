/*
 * Settles which file is measured, falling back to a sample only when no name was given.
 */
#include "support/BenchFile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

std::string FileArgument(int& Argc, char** Argv) {
    for (int i = 1; i < Argc; ++i)
        if (Argv[i][0] != '-') {
            std::string name = Argv[i];
            // Closes the gap the name leaves: with "prog a.txt --x", --x moves to index 1 and Argc
            // drops from 3 to 2.
            std::copy(Argv + i + 1, Argv + Argc, Argv + i);
            --Argc;
            return name;
        }
    const char* env = std::getenv("TARVO_BENCH_FILE");
    // An unset variable gives null, which std::string cannot be built from.
    return env ? env : "";
}

TBenchFile::TBenchFile(int& Argc, char** Argv) : FName(FileArgument(Argc, Argv)) {
    if (!FName.empty())
        return;
    FCorpus = std::make_unique<TCorpusSampleFile>(50 * 1000 * 1000);
    FName = FCorpus->Name().empty() ? Sample().Name() : FCorpus->Name();
}

bool TBenchFile::IsFile() const {
    if (std::filesystem::is_regular_file(FName))
        return true;
    std::fprintf(stderr, "%s is no file to measure\n", FName.c_str());
    return false;
}
