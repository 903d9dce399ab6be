// Where an UnrealScript name is declared: in the document, up its class's parent chain, or
// as a class of the source tree the document belongs to.
//
// A tree comes in one of two layouts, <root>/<Package>/Classes/<Class>.uc and
// <root>/<Package>/<Class>.uc: the document's package folder and its sibling package folders
// make it, names matching in any letter case. A document that fits neither makes the tree of
// its own folder and the folders below it, to a bounded depth and number of files.
//
// Looking a name up reads only the files it needs (the class's own file, its parents in
// order). The list of class files of a tree is kept and listed again when one of its folders
// changes; the declarations of a file are kept while the file stays as it was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "highlighters/UnrealScriptDeclarations.h"

enum TClassTreeLayout : uint8_t { tlPackageClasses, tlPackageFiles, tlFolder };

// The folders a tree is listed from, and how.
struct TClassTreePlace {
    TClassTreeLayout Layout = tlFolder;
    // The folder of the packages, or the document's folder for tlFolder.
    std::filesystem::path Root;
};

// Where a declaration stands; an empty File: nothing was found.
struct TDeclarationPlace {
    std::string File;
    int Line = 0;
    int Column = 0;
    bool InDocument = false;
    bool Found() const { return Line > 0; }
};

class TUnrealScriptClassTree {
public:
    // The folder walk of tlFolder stops at these.
    static constexpr int MaxFolderDepth = 4;
    static constexpr int MaxFolderFiles = 5000;
    // Parent chains longer than this are taken as broken (a cycle, say).
    static constexpr int MaxChainLength = 64;

    // The tree the document at DocumentPath belongs to.
    static TClassTreePlace PlaceOf(const std::filesystem::path& DocumentPath);

    // The declaration of Name for a document whose declarations are Document (read from
    // its text as it is now) at DocumentPath (empty while it is untitled: then only the
    // document itself is searched). The members of the document's declaration Inside (a
    // state, say; -1 for none) come first.
    TDeclarationPlace Find(const std::string& Name, const TDeclarationList& Document,
                           const std::filesystem::path& DocumentPath, int Inside = -1);

    // The class file of ClassName in the tree of DocumentPath; empty when there is none.
    std::filesystem::path ClassFile(const std::string& ClassName,
                                    const std::filesystem::path& DocumentPath);

    // How many class files and folder listings and file reads there were (for tests).
    int Listings() const { return FListings; }
    int FileReads() const { return FFileReads; }

private:
    struct TFolderStamp {
        std::filesystem::path Folder;
        std::filesystem::file_time_type Time;
        // Changed so lately that a change within the same tick of the file system's clock
        // would not show in the time: the folder is listed again on the next lookup.
        bool Racy = false;
    };
    static TFolderStamp StampOf(const std::filesystem::path& Folder);
    struct TTreeIndex {
        TClassTreePlace Place;
        // Class names in lower case to their files.
        std::map<std::string, std::filesystem::path> Classes;
        std::vector<TFolderStamp> Folders;
    };
    struct TFileDeclarations {
        std::filesystem::file_time_type Time;
        uintmax_t Size = 0;
        TDeclarationList List;
    };

    TTreeIndex& IndexOf(const std::filesystem::path& DocumentPath);
    void List(TTreeIndex& Index);
    void ListClassFolder(TTreeIndex& Index, const std::filesystem::path& Folder);
    void ListFolderTree(TTreeIndex& Index);
    static bool Changed(const TTreeIndex& Index);
    const TDeclarationList* DeclarationsOf(const std::filesystem::path& File);
    // Name among the declarations of a class and then up its parents; the class's own
    // file is File (empty for the document).
    TDeclarationPlace FindUpChain(const std::string& Name, const TDeclarationList& First,
                                  const std::filesystem::path& FirstFile, TTreeIndex* Index,
                                  const std::filesystem::path& DocumentPath, int Inside);

    std::map<std::filesystem::path, std::unique_ptr<TTreeIndex>> FTrees;
    std::map<std::filesystem::path, TFileDeclarations> FFiles;
    int FListings = 0;
    int FFileReads = 0;
};

// The declaration of Name among List: the first of that name in any letter case, a member
// of the state or structure Inside (an index into List, -1 for none) before the others.
const TUnrealScriptDeclaration* FindDeclaration(const TDeclarationList& List,
                                                const std::string& Name, int Inside = -1);

// The index of the state (or structure, or function) that holds Line, -1 when none does.
int EnclosingDeclaration(const TDeclarationList& List, int Line);
