/*
 * Finds where a name used in an UnrealScript document is declared: in the document, in its parent
 * classes, or as a class of its own. The document's path decides the layout and root of the tree
 * around it, and an index from lower-case class names to files is kept for that root. Folder time
 * stamps tell when an index must be listed again, and parsed class files are cached by time and
 * size. Find ties these together: it gets the index, follows the chain of parents, then tries the
 * name as a class. File system errors mostly count as nothing found.
 */
#include "highlighters/UnrealScriptClassTree.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Only A to Z are changed, by adding 32 ('A' 65 becomes 'a' 97), so the result doesn't depend on
// the locale and other bytes stay as they are. Index keys and lookups must both go through here to
// match.
std::string LowerName(std::string S) {
    for (char& c : S)
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    return S;
}

// The extension matches in any letter case; a folder whose name ends in .uc is refused.
bool IsClassFile(const fs::directory_entry& Entry) {
    std::error_code ec;
    return LowerName(Entry.path().extension().string()) == ".uc" && Entry.is_regular_file(ec);
}

bool IsFolder(const fs::path& Path) {
    std::error_code ec;
    return fs::is_directory(Path, ec);
}

// The "Classes" folder of a package in any letter case; empty when it has none.
fs::path ClassesFolderOf(const fs::path& Package) {
    std::error_code ec;
    // The error_code forms keep an unreadable folder from throwing: the loop just ends, and the
    // package counts as having no such folder.
    for (fs::directory_iterator it(Package, ec), end; !ec && it != end; it.increment(ec))
        if (LowerName(it->path().filename().string()) == "classes" && IsFolder(it->path()))
            return it->path();
    return {};
}

bool HoldsClassFiles(const fs::path& Folder) {
    std::error_code ec;
    for (fs::directory_iterator it(Folder, ec), end; !ec && it != end; it.increment(ec))
        if (IsClassFile(*it))
            return true;
    return false;
}

// A folder that can't be read gets the lowest time, so one that disappears after it was stamped
// compares as changed.
fs::file_time_type TimeOf(const fs::path& Path) {
    std::error_code ec;
    fs::file_time_type t = fs::last_write_time(Path, ec);
    return ec ? fs::file_time_type::min() : t;
}

std::string ReadWholeFile(const fs::path& Path, bool& Ok) {
    std::ifstream in(Path, std::ios::binary);
    // Taken before the copy: copying an empty file sets a failure state on the output stream, yet
    // such a file still counts as read.
    Ok = bool(in);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The parent class named by a class header, without a package in front ("Engine.Actor").
std::string ParentClassName(const TDeclarationList& List) {
    // The class header must be the first declaration; a list that starts with something else has
    // no parent, which ends the search up the chain.
    if (List.empty() || List.front().Kind != dkClass)
        return "";
    std::string parent = List.front().Extends;
    size_t dot = parent.rfind('.');
    return dot == std::string::npos ? parent : parent.substr(dot + 1);
}

// Declarations of these three kinds are blocks without a name to look up, so FindDeclaration
// passes over them.
bool HasName(TDeclarationKind Kind) {
    return Kind != dkReplication && Kind != dkDefaultProperties && Kind != dkCppText;
}

TDeclarationPlace PlaceIn(const fs::path& File, const TUnrealScriptDeclaration& D) {
    TDeclarationPlace p;
    p.File = File.string();
    p.Line = D.Line;
    p.Column = D.Column;
    p.InDocument = File.empty();
    return p;
}

} // namespace

// ---- finding names in one list -----------------------------------------------------------

const TUnrealScriptDeclaration* FindDeclaration(const TDeclarationList& List,
                                                const std::string& Name, int Inside) {
    // A declaration directly inside the entry at index Inside wins at once; otherwise the first
    // match in the list is returned, whatever its parent. A negative Inside turns the preference
    // off. The pointer refers into List and lives no longer than it does.
    const TUnrealScriptDeclaration* first = nullptr;
    for (size_t i = 0; i < List.size(); ++i) {
        const TUnrealScriptDeclaration& d = List[i];
        if (!HasName(d.Kind) || !SameUnrealScriptName(d.Name, Name))
            continue;
        if (Inside >= 0 && d.Parent == Inside)
            return &d;
        if (!first)
            first = &d;
    }
    return first;
}

int EnclosingDeclaration(const TDeclarationList& List, int Line) {
    int found = -1;
    for (size_t i = 0; i < List.size() && List[i].Line <= Line; ++i)
        if (List[i].Depth == 0)
            found = int(i);
    if (found >= 0 && List[size_t(found)].Kind != dkState && List[size_t(found)].Kind != dkStruct)
        return -1;
    return found;
}

// ---- the place of a tree -----------------------------------------------------------------

TClassTreePlace TUnrealScriptClassTree::PlaceOf(const fs::path& DocumentPath) {
    fs::path folder = DocumentPath.parent_path();
    if (folder.empty())
        folder = ".";
    TClassTreePlace place;
    // For "Pkg/Classes/A.uc" the folder is "Pkg/Classes" and the root comes out empty, so it
    // becomes "."; with "Game/" in front the root is "Game". A bare "Classes/A.uc" names no
    // package and falls through to the tests below.
    if (LowerName(folder.filename().string()) == "classes" && !folder.parent_path().empty()) {
        place.Layout = tlPackageClasses;
        place.Root = folder.parent_path().parent_path();
        if (place.Root.empty())
            place.Root = ".";
        return place;
    }
    fs::path root = folder.parent_path();
    // The parent of a file system root is that root itself, which the second test rules out. One
    // sibling folder holding class files directly is enough to take the parent as a root of
    // packages.
    if (!root.empty() && root != folder) {
        std::error_code ec;
        for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
            if (it->path() != folder && IsFolder(it->path()) && HoldsClassFiles(it->path())) {
                place.Layout = tlPackageFiles;
                place.Root = root;
                return place;
            }
    }
    place.Layout = tlFolder;
    place.Root = folder;
    return place;
}

// ---- listing a tree ----------------------------------------------------------------------

void TUnrealScriptClassTree::ListClassFolder(TTreeIndex& Index, const fs::path& Folder) {
    // Stamped before listing, so a file added while the loop runs leaves a newer folder time than
    // the stamp and is noticed later.
    Index.Folders.push_back(StampOf(Folder));
    std::error_code ec;
    for (fs::directory_iterator it(Folder, ec), end; !ec && it != end; it.increment(ec))
        if (IsClassFile(*it))
            Index.Classes.emplace(LowerName(it->path().stem().string()), it->path());
}

void TUnrealScriptClassTree::ListFolderTree(TTreeIndex& Index) {
    // The vector serves as a queue, so folders are visited level by level and a class nearer the
    // root wins over one of the same name deeper down. MaxFolderFiles and MaxFolderDepth bound the
    // work in a large tree.
    std::vector<std::pair<fs::path, int>> folders = {{Index.Place.Root, 0}};
    size_t files = 0;
    for (size_t next = 0; next < folders.size() && files < size_t(MaxFolderFiles); ++next) {
        // Folder and depth are copies, because push_back below may move the vector's elements.
        auto [folder, depth] = folders[next];
        Index.Folders.push_back(StampOf(folder));
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end;
             !ec && it != end && files < size_t(MaxFolderFiles); it.increment(ec)) {
            if (IsClassFile(*it)) {
                Index.Classes.emplace(LowerName(it->path().stem().string()), it->path());
                ++files;
            } else if (depth < MaxFolderDepth && !it->is_symlink(ec) && IsFolder(it->path())) {
                folders.push_back({it->path(), depth + 1});
            }
        }
    }
}

// Rebuilds the classes and stamps from Index.Place, which must be set already and is left as it
// is.
void TUnrealScriptClassTree::List(TTreeIndex& Index) {
    ++FListings;
    Index.Classes.clear();
    Index.Folders.clear();
    if (Index.Place.Layout == tlFolder) {
        ListFolderTree(Index);
        return;
    }
    // The root's own time tells of packages added or taken away.
    Index.Folders.push_back(StampOf(Index.Place.Root));
    std::error_code ec;
    for (fs::directory_iterator it(Index.Place.Root, ec), end; !ec && it != end; it.increment(ec)) {
        if (!IsFolder(it->path()))
            continue;
        if (Index.Place.Layout == tlPackageFiles) {
            ListClassFolder(Index, it->path());
            continue;
        }
        fs::path classes = ClassesFolderOf(it->path());
        // The package's own time tells of a Classes folder made later.
        Index.Folders.push_back(StampOf(it->path()));
        if (!classes.empty())
            ListClassFolder(Index, classes);
    }
}

TUnrealScriptClassTree::TFolderStamp TUnrealScriptClassTree::StampOf(const fs::path& Folder) {
    // File systems keep times to a tick of up to two seconds.
    constexpr auto RacyWindow = std::chrono::seconds(2);
    TFolderStamp stamp{Folder, TimeOf(Folder), false};
    // A second change within the same tick would leave the folder time equal, so a recent stamp
    // isn't relied on. A folder changed at second 10 and listed at 11 is racy and listed again at
    // the next lookup; listed at 13, it no longer is.
    stamp.Racy = stamp.Time > fs::file_time_type::clock::now() - RacyWindow;
    return stamp;
}

bool TUnrealScriptClassTree::Changed(const TTreeIndex& Index) {
    for (const TFolderStamp& f : Index.Folders)
        if (f.Racy || TimeOf(f.Folder) != f.Time)
            return true;
    return false;
}

TUnrealScriptClassTree::TTreeIndex& TUnrealScriptClassTree::IndexOf(const fs::path& DocumentPath) {
    TClassTreePlace place = PlaceOf(DocumentPath);
    // The normalized root is the key, so documents of one tree share an index even when their
    // paths are spelled with extra dots. If the layout found for that root differs from the stored
    // one, the index is replaced, which ends earlier references to it.
    fs::path key = place.Root.lexically_normal();
    auto& slot = FTrees[key];
    if (!slot || slot->Place.Layout != place.Layout) {
        slot = std::make_unique<TTreeIndex>();
        slot->Place = place;
        List(*slot);
    } else if (Changed(*slot)) {
        List(*slot);
    }
    return *slot;
}

fs::path TUnrealScriptClassTree::ClassFile(const std::string& ClassName,
                                           const fs::path& DocumentPath) {
    if (DocumentPath.empty())
        return {};
    TTreeIndex& index = IndexOf(DocumentPath);
    auto it = index.Classes.find(LowerName(ClassName));
    return it == index.Classes.end() ? fs::path() : it->second;
}

// ---- reading class files -----------------------------------------------------------------

const TDeclarationList* TUnrealScriptClassTree::DeclarationsOf(const fs::path& File) {
    std::error_code ec;
    fs::file_time_type time = fs::last_write_time(File, ec);
    if (ec)
        return nullptr;
    uintmax_t size = fs::file_size(File, ec);
    if (ec)
        return nullptr;
    // Time and size were read before the contents, so a write during the reading normally shows as
    // a mismatch on the next call. A list returned earlier for the same file is overwritten in
    // place when the file is read again.
    auto it = FFiles.find(File);
    if (it != FFiles.end() && it->second.Time == time && it->second.Size == size)
        return &it->second.List;
    bool ok = false;
    std::string bytes = ReadWholeFile(File, ok);
    if (!ok)
        return nullptr;
    ++FFileReads;
    TFileDeclarations& entry = FFiles[File];
    entry.Time = time;
    entry.Size = size;
    entry.List = ReadDeclarations(SplitDeclarationLines(SourceTextOfFile(std::move(bytes))));
    return &entry.List;
}

// ---- looking a name up -------------------------------------------------------------------

TDeclarationPlace TUnrealScriptClassTree::FindUpChain(const std::string& Name,
                                                      const TDeclarationList& First,
                                                      const fs::path& FirstFile, TTreeIndex* Index,
                                                      const fs::path& DocumentPath, int Inside) {
    const TDeclarationList* list = &First;
    fs::path file = FirstFile;
    // The document's own file is read from the document, never from the disk.
    std::vector<fs::path> seen = {DocumentPath};
    std::error_code ec;
    // Inside is an index into the document's own list, so it applies to step 0 alone. A parent
    // file that can't be read makes list null and ends the loop.
    for (int step = 0; step < MaxChainLength && list; ++step) {
        if (const TUnrealScriptDeclaration* d =
                FindDeclaration(*list, Name, step == 0 ? Inside : -1))
            return PlaceIn(file, *d);
        std::string parent = ParentClassName(*list);
        if (!Index || parent.empty())
            break;
        auto it = Index->Classes.find(LowerName(parent));
        if (it == Index->Classes.end())
            break;
        // Stops classes that extend each other in a circle. The files themselves are compared, so
        // different spellings of one path still match; the empty path of an unsaved document is
        // skipped.
        for (const fs::path& s : seen)
            if (!s.empty() && fs::equivalent(s, it->second, ec))
                return {};
        seen.push_back(it->second);
        file = it->second;
        list = DeclarationsOf(file);
    }
    return {};
}

TDeclarationPlace TUnrealScriptClassTree::Find(const std::string& Name,
                                               const TDeclarationList& Document,
                                               const fs::path& DocumentPath, int Inside) {
    if (Name.empty())
        return {};
    // A document without a path has no tree, so the search stays within its own declarations.
    TTreeIndex* index = DocumentPath.empty() ? nullptr : &IndexOf(DocumentPath);
    TDeclarationPlace place = FindUpChain(Name, Document, {}, index, DocumentPath, Inside);
    if (place.Found() || !index)
        return place;
    // Tried last, so a member found in the document or a parent class takes precedence over a
    // class of the same name.
    auto it = index->Classes.find(LowerName(Name));
    if (it == index->Classes.end())
        return {};
    place.File = it->second.string();
    // The start of the file stands in when the class file can't be read or doesn't begin with a
    // class header.
    place.Line = 1;
    place.Column = 1;
    if (const TDeclarationList* list = DeclarationsOf(it->second))
        if (!list->empty() && list->front().Kind == dkClass) {
            place.Line = list->front().Line;
            place.Column = list->front().Column;
        }
    return place;
}
