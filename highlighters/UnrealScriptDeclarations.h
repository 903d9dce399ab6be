// The declarations of an UnrealScript class, read from the highlighter's tokens (so comments,
// strings and names are told apart as they are coloured): the class header, constants,
// variables, enumerations with their values, structures with their members, delegates,
// functions, events and operators, states with what they hold, the replication block, the
// default properties and the C++ text blocks. Keywords count in any letter case, as in the
// language. The reader is lenient: broken source gives fewer declarations, never a failure.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

class TStringList;

enum TDeclarationKind : uint8_t {
    dkClass,
    dkConst,
    dkVar,
    dkEnum,
    dkEnumValue,
    dkStruct,
    dkDelegate,
    dkFunction,
    dkEvent,
    dkOperator,
    dkState,
    dkLabel,
    dkReplication,
    dkDefaultProperties,
    dkCppText
};

struct TUnrealScriptDeclaration {
    TDeclarationKind Kind = dkClass;
    // As written; for the blocks without a name, their keyword as written.
    std::string Name;
    // The declaring keyword in lower case ("function", "event", "preoperator", "var", ...).
    std::string Keyword;
    // A variable's type, a function's return type, a constant's value.
    std::string Type;
    // The words before the keyword (functions, states) or the class's specifiers.
    std::string Modifiers;
    // A function's parameter list without its parentheses.
    std::string Params;
    // The parent class, structure or state; the class's outer class.
    std::string Extends;
    std::string Within;
    // Where the name stands, 1-based.
    int Line = 0;
    int Column = 0;
    // The index of the enclosing declaration in the list, -1 at the top.
    int Parent = -1;
    int Depth = 0;
};

// A deque: a long list grows without moving what it holds.
using TDeclarationList = std::deque<TUnrealScriptDeclaration>;

// The lines the reader walks, 0-based. Scratch may hold the line when it is not stored as
// one string.
class TDeclarationSource {
public:
    virtual ~TDeclarationSource() = default;
    virtual int LineCount() const = 0;
    virtual std::string_view LineAt(int Index, std::string& Scratch) const = 0;
};

class TVectorDeclarationSource : public TDeclarationSource {
public:
    explicit TVectorDeclarationSource(const std::vector<std::string>& Lines) : FLines(Lines) {}
    int LineCount() const override { return int(FLines.size()); }
    std::string_view LineAt(int Index, std::string&) const override {
        return FLines[size_t(Index)];
    }

private:
    const std::vector<std::string>& FLines;
};

// The lines of a string list (the editor's among them), read where they are held.
class TStringsDeclarationSource : public TDeclarationSource {
public:
    explicit TStringsDeclarationSource(const TStringList& Lines) : FLines(Lines) {}
    int LineCount() const override;
    std::string_view LineAt(int Index, std::string& Scratch) const override;

private:
    const TStringList& FLines;
};

// Every declaration of the source, in the order of their names.
TDeclarationList ReadDeclarations(const TDeclarationSource& Source);
TDeclarationList ReadDeclarations(const std::vector<std::string>& Lines);

// A file's bytes as text in the code page: a UTF-16 file (led by its byte-order mark)
// converted, any other file as it is.
std::string SourceTextOfFile(std::string Bytes);

// The declarations with the places their reading can start again from: lines that start at
// the top of the class, between declarations, outside any comment.
struct TOutline {
    TDeclarationList List;
    struct TSync {
        int Line;  // 1-based
        int Index; // the first declaration read from there
        bool operator==(const TSync&) const = default;
    };
    std::vector<TSync> Syncs;
};
TOutline ReadOutline(const TDeclarationSource& Source);
// Lines First..Last (1-based, of the text as it is now) took the place of lines
// First..Last - Delta: the outline is read again only from the last place before the change
// up to the first after it where the old reading stood in the same state.
// Tells which declarations were read again: Removed old ones from First on gave way to
// Inserted new ones; the others are the old ones, moved with the lines. Whole: all were.
struct TOutlineSplice {
    bool Whole = false;
    size_t First = 0;
    size_t Removed = 0;
    size_t Inserted = 0;
};
TOutlineSplice UpdateOutline(TOutline& Outline, const TDeclarationSource& Source, int First,
                             int Last, int Delta);

// Splits a file's bytes into lines at CR LF, CR and LF; a zero byte ends the text.
std::vector<std::string> SplitDeclarationLines(std::string_view Text);

// The one-line form an outline shows: "simulated function Touch(Actor Other)",
// "var int Health", "enum EPhysics", "state Idle extends Waiting", "Begin:".
std::string DeclarationText(const TUnrealScriptDeclaration& D);

// The kind's word for a list ("function", "variable", ...).
const char* DeclarationKindName(TDeclarationKind Kind);

// Letter case ignored, as the language compares names.
bool SameUnrealScriptName(std::string_view A, std::string_view B);
