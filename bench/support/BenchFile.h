// The file a benchmark program measures, as its command line or environment names it.
#pragma once

#include <memory>
#include <string>

#include "support/SampleSource.h"

// The file named by the first argument that is no flag (taken out of Argv, so that the
// benchmark library never sees it), or by TARVO_BENCH_FILE; "" for none.
std::string FileArgument(int& Argc, char** Argv);

// The named file, or else a 50 MB sample made of the corpus, or the generated sample when
// the corpus is missing.
class TBenchFile {
public:
    TBenchFile(int& Argc, char** Argv);
    const std::string& Name() const { return FName; }
    // Whether the name is a regular file; tells why not on stderr.
    bool IsFile() const;

private:
    std::unique_ptr<TCorpusSampleFile> FCorpus;
    std::string FName;
};
