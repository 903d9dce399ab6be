// Finding where a name is declared: in the document, up the parent chain across packages,
// and class names to their files, on the fixture trees of both layouts and of a loose folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "highlighters/UnrealScriptClassTree.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

const fs::path Trees = fs::path(TARVO_SOURCE_DIR) / "tests/data/classtree";

std::string ReadFile(const fs::path& Path) {
    std::ifstream in(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TDeclarationList DeclarationsOf(const fs::path& Path) {
    return ReadDeclarations(SplitDeclarationLines(ReadFile(Path)));
}

void WriteFile(const fs::path& Path, const std::string& Text) {
    fs::create_directories(Path.parent_path());
    std::ofstream(Path, std::ios::binary) << Text;
}

TEST(ClassTreePlace, BothLayoutsAndALooseFolder) {
    struct {
        fs::path Document;
        TClassTreeLayout Layout;
        fs::path Root;
    } cases[] = {
        {Trees / "packages/MyMod/classes/MyPawn.UC", tlPackageClasses, Trees / "packages"},
        {Trees / "packages/Engine/Classes/Actor.uc", tlPackageClasses, Trees / "packages"},
        {Trees / "flat/Game/Hero.uc", tlPackageFiles, Trees / "flat"},
        {Trees / "loose/Thing.uc", tlFolder, Trees / "loose"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Document);
        TClassTreePlace place = TUnrealScriptClassTree::PlaceOf(c.Document);
        EXPECT_EQ(place.Layout, c.Layout);
        EXPECT_EQ(place.Root.lexically_normal(), c.Root.lexically_normal());
    }
}

struct TLookupCase {
    const char* Document; // below the fixture trees
    const char* Name;
    const char* File; // below the fixture trees; "" for the document itself, nullptr for none
    int Line;
};

const TLookupCase LookupCases[] = {
    // in the document first
    {"packages/MyMod/classes/MyPawn.UC", "score", "", 3},
    {"packages/MyMod/classes/MyPawn.UC", "Scored", "", 5},
    // up the chain, across packages, names in other cases on both sides
    {"packages/MyMod/classes/MyPawn.UC", "DIED", "packages/Engine/Classes/Pawn.uc", 3},
    {"packages/MyMod/classes/MyPawn.UC", "Tick", "packages/Engine/Classes/Actor.uc", 6},
    {"packages/MyMod/classes/MyPawn.UC", "Dying", "packages/Engine/Classes/Actor.uc", 8},
    {"packages/MyMod/classes/MyPawn.UC", "Begin", "packages/Engine/Classes/Actor.uc", 10},
    {"packages/MyMod/classes/MyPawn.UC", "log", "packages/Core/Classes/Object.uc", 18},
    {"packages/MyMod/classes/MyPawn.UC", "ROLE_Authority", "packages/Core/Classes/Object.uc", 15},
    {"packages/MyMod/classes/MyPawn.UC", "Z", "packages/Core/Classes/Object.uc", 9},
    // class names to their files, at the class header
    {"packages/MyMod/classes/MyPawn.UC", "object", "packages/Core/Classes/Object.uc", 2},
    {"packages/Core/Classes/Object.uc", "mypawn", "packages/MyMod/classes/MyPawn.UC", 1},
    // a parent that has no file, a chain that comes back on itself, a name nowhere
    {"packages/MyMod/classes/Orphan.uc", "Health", nullptr, 0},
    {"packages/MyMod/classes/LoopA.uc", "Nothing", nullptr, 0},
    {"packages/MyMod/classes/MyPawn.UC", "Nowhere", nullptr, 0},
    // packages of class files without Classes folders
    {"flat/Game/Hero.uc", "Root", "flat/Core/Object.uc", 3},
    // a loose folder: its subfolders, to a bounded depth
    {"loose/Thing.uc", "Help", "loose/sub/Helper.uc", 3},
    {"loose/Thing.uc", "TooDeep", nullptr, 0},
};

TEST(ClassTreeLookup, DocumentThenParentChainThenClassFiles) {
    TUnrealScriptClassTree tree;
    for (const TLookupCase& c : LookupCases) {
        SCOPED_TRACE(std::string(c.Document) + " " + c.Name);
        fs::path document = Trees / c.Document;
        TDeclarationPlace place = tree.Find(c.Name, DeclarationsOf(document), document);
        if (!c.File) {
            EXPECT_FALSE(place.Found());
            continue;
        }
        ASSERT_TRUE(place.Found());
        EXPECT_EQ(place.Line, c.Line);
        EXPECT_EQ(place.InDocument, *c.File == 0);
        if (*c.File) {
            EXPECT_TRUE(fs::equivalent(place.File, Trees / c.File));
        }
    }
}

TEST(ClassTreeLookup, AnUntitledDocumentIsSearchedAlone) {
    TUnrealScriptClassTree tree;
    TDeclarationList document =
        ReadDeclarations(SplitDeclarationLines("class A extends Object;\nvar int Own;\n"));
    EXPECT_EQ(tree.Find("own", document, {}).Line, 2);
    EXPECT_FALSE(tree.Find("Log", document, {}).Found());
    EXPECT_EQ(tree.Listings(), 0);
    EXPECT_EQ(tree.FileReads(), 0);
}

TEST(ClassTreeLookup, ReadsOnlyTheFilesOfTheChainAndKeepsThem) {
    TUnrealScriptClassTree tree;
    fs::path document = Trees / "packages/MyMod/classes/MyPawn.UC";
    TDeclarationList own = DeclarationsOf(document);
    tree.Find("Score", own, document);
    EXPECT_EQ(tree.FileReads(), 0); // found in the document
    tree.Find("Died", own, document);
    EXPECT_EQ(tree.FileReads(), 1); // Pawn only
    tree.Find("Log", own, document);
    EXPECT_EQ(tree.FileReads(), 3); // then Actor and Object, Pawn kept
    tree.Find("Tick", own, document);
    EXPECT_EQ(tree.FileReads(), 3);
    EXPECT_EQ(tree.Listings(), 1);
}

TEST(ClassTreeLookup, FollowsChangesOfFoldersAndFiles) {
    TTempDir dir;
    fs::path root = dir.Path() / "Src";
    fs::path document = root / "Game/Classes/Hero.uc";
    WriteFile(document, "class Hero extends Base;\n");
    WriteFile(root / "Core/Classes/Base.uc", "class Base;\nvar int Old;\n");
    TUnrealScriptClassTree tree;
    TDeclarationList own = DeclarationsOf(document);
    EXPECT_TRUE(tree.Find("Old", own, document).Found());
    EXPECT_FALSE(tree.Find("Helper", own, document).Found());

    // A class added to a package folder, and a package added to the root.
    WriteFile(root / "Core/Classes/Helper.uc", "class Helper;\n");
    EXPECT_TRUE(tree.Find("Helper", own, document).Found());
    WriteFile(root / "Extra/Classes/Later.uc", "class Later;\n");
    EXPECT_TRUE(tree.Find("Later", own, document).Found());

    // A parent file changed on disk is read again.
    WriteFile(root / "Core/Classes/Base.uc", "class Base;\n\n\nvar int Newer;\n");
    EXPECT_EQ(tree.Find("Newer", own, document).Line, 4);
    EXPECT_FALSE(tree.Find("Old", own, document).Found());

    // A parent file gone: the chain ends there.
    fs::remove(root / "Core/Classes/Base.uc");
    EXPECT_FALSE(tree.Find("Newer", own, document).Found());
}

TEST(ClassTreeLookup, MembersOfTheEnclosingStateComeFirst) {
    TDeclarationList list = ReadDeclarations(SplitDeclarationLines(
        "class A;\nfunction Timer();\nstate Idle\n{\n  function Timer();\nBegin:\n}\n"
        "function After();\n"));
    int idle = EnclosingDeclaration(list, 6);
    ASSERT_GE(idle, 0);
    EXPECT_EQ(list[size_t(idle)].Name, "Idle");
    EXPECT_EQ(FindDeclaration(list, "timer", idle)->Line, 5);
    EXPECT_EQ(FindDeclaration(list, "timer")->Line, 2);
    EXPECT_EQ(EnclosingDeclaration(list, 8), -1);
    EXPECT_EQ(EnclosingDeclaration(list, 2), -1);
    // The same through a lookup of the document.
    TUnrealScriptClassTree tree;
    EXPECT_EQ(tree.Find("Timer", list, {}, idle).Line, 5);
    EXPECT_EQ(tree.Find("Timer", list, {}).Line, 2);
}

} // namespace
