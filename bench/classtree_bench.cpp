// Go to declaration in a source tree of 2,500 classes (25 packages of 100, in the
// <Package>/Classes layout, chains of 20 parents): the first lookup, which lists the tree and
// reads the parent chain, and the lookups after it, which find both kept.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "highlighters/UnrealScriptClassTree.h"

namespace fs = std::filesystem;

namespace {

constexpr int Packages = 25;
constexpr int ClassesPerPackage = 100;
constexpr int ChainLength = 20;

std::string ClassName(int Index) {
    return "Gen" + std::to_string(Index);
}

fs::path ClassPath(const fs::path& Root, int Index) {
    return Root / ("Pkg" + std::to_string(Index / ClassesPerPackage)) / "Classes" /
           (ClassName(Index) + ".uc");
}

// A class of some 40 declarations over 300 lines; every class that is not the first of its
// chain extends the one before it.
std::string ClassText(int Index) {
    std::string s = "// Generated class " + std::to_string(Index) + "\n";
    s += "class " + ClassName(Index) +
         (Index % ChainLength ? " extends " + ClassName(Index - 1) : std::string(" extends Object")) +
         "\n    native;\n\n";
    std::string tag = std::to_string(Index);
    for (int v = 0; v < 12; ++v)
        s += "var() config int Value" + tag + "_" + std::to_string(v) + ";\n";
    s += "enum EMode" + tag + "\n{\n    MODE_A" + tag + ",\n    MODE_B" + tag + "\n};\n";
    for (int f = 0; f < 20; ++f) {
        s += "simulated function int Compute" + tag + "_" + std::to_string(f) +
             "(int A, optional float B)\n{\n    local int i;\n";
        for (int l = 0; l < 10; ++l)
            s += "    if (A > " + std::to_string(l) + ") { A += Value" + tag + "_0 * i; }\n";
        s += "    return A;\n}\n\n";
    }
    s += "state Busy" + tag + "\n{\n    function Timer() {}\nBegin:\n    Sleep(1.0);\n}\n";
    s += "defaultproperties\n{\n    Value" + tag + "_0=1\n}\n";
    return s;
}

// Written once per run; its folders are given an old time, as an engine tree has.
class TGeneratedTree {
public:
    TGeneratedTree() {
        FRoot = fs::temp_directory_path() / ("tarvo-classtree-bench-" + std::to_string(getpid()));
        fs::remove_all(FRoot);
        for (int i = 0; i < Packages * ClassesPerPackage; ++i) {
            fs::path p = ClassPath(FRoot, i);
            fs::create_directories(p.parent_path());
            std::ofstream(p, std::ios::binary) << ClassText(i);
        }
        auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
        for (const auto& e : fs::recursive_directory_iterator(FRoot))
            if (e.is_directory())
                fs::last_write_time(e.path(), old);
        fs::last_write_time(FRoot, old);
    }
    ~TGeneratedTree() {
        std::error_code ec;
        fs::remove_all(FRoot, ec);
    }
    const fs::path& Root() const { return FRoot; }

private:
    fs::path FRoot;
};

const TGeneratedTree& Tree() {
    static TGeneratedTree tree;
    return tree;
}

// The last class of a chain in the last package, and a name its chain's first class declares.
struct TLeaf {
    fs::path File;
    TDeclarationList Declarations;
    std::string RootName;
};

TLeaf Leaf() {
    int leaf = Packages * ClassesPerPackage - 1;
    int first = leaf - leaf % ChainLength;
    TLeaf l;
    l.File = ClassPath(Tree().Root(), leaf);
    l.Declarations = ReadDeclarations(SplitDeclarationLines(ClassText(leaf)));
    l.RootName = "Compute" + std::to_string(first) + "_7";
    return l;
}

void BM_GoToDeclarationFirstLookup(benchmark::State& State) {
    TLeaf leaf = Leaf();
    for (auto _ : State) {
        TUnrealScriptClassTree tree;
        TDeclarationPlace place = tree.Find(leaf.RootName, leaf.Declarations, leaf.File);
        if (!place.Found())
            State.SkipWithError("the declaration was not found");
    }
    State.SetLabel("2500 classes, 19 parents read");
}
BENCHMARK(BM_GoToDeclarationFirstLookup)->Unit(benchmark::kMillisecond);

void BM_GoToDeclarationLaterLookup(benchmark::State& State) {
    TLeaf leaf = Leaf();
    TUnrealScriptClassTree tree;
    tree.Find(leaf.RootName, leaf.Declarations, leaf.File);
    // Alternately a name at the top of the chain, a class name of another package and a
    // name found nowhere (the whole chain and the class list searched).
    const std::string names[] = {leaf.RootName, ClassName(17), "NoSuchName"};
    size_t next = 0;
    for (auto _ : State) {
        const std::string& name = names[next++ % std::size(names)];
        benchmark::DoNotOptimize(tree.Find(name, leaf.Declarations, leaf.File));
    }
    if (tree.Listings() != 1)
        State.SkipWithError("the tree was listed again");
    State.SetLabel("2500 classes, kept");
}
BENCHMARK(BM_GoToDeclarationLaterLookup)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
