/*
 * Reads the input twice, from the split lines and from a string list filled with them, and returns
 * a message for the first rule broken. The first reading is checked entry by entry in list order,
 * against the text and the entries before it. Only when all of them pass is the second reading
 * compared with it.
 */
#include "support/DeclarationChecks.h"

#include <string_view>

#include "highlighters/UnrealScriptDeclarations.h"
#include "platform/StringList.h"

namespace {

// Far above what the reader keeps of any one declaration.
constexpr size_t MaxFieldLength = 2000;

// A length of exactly MaxFieldLength still passes, and so does an empty text.
bool FieldIsOneShortLine(const std::string& S) {
    return S.size() <= MaxFieldLength && S.find('\n') == std::string::npos &&
           S.find('\r') == std::string::npos;
}

// Index counts from 0, while the line and column shown count from 1.
std::string Where(size_t Index, const TUnrealScriptDeclaration& D) {
    return "declaration " + std::to_string(Index) + " (" + D.Name + " at " +
           std::to_string(D.Line) + "," + std::to_string(D.Column) + "): ";
}

std::string CheckOne(const std::vector<std::string>& Lines, const TDeclarationList& List,
                     size_t Index) {
    const TUnrealScriptDeclaration& d = List[Index];
    if (d.Name.empty())
        return Where(Index, d) + "no name";
    // Must come before the lookup below, which indexes Lines with Line - 1.
    if (d.Line < 1 || size_t(d.Line) > Lines.size())
        return Where(Index, d) + "line outside the text";
    const std::string& line = Lines[size_t(d.Line - 1)];
    if (d.Column < 1 || line.compare(size_t(d.Column - 1), d.Name.size(), d.Name) != 0)
        return Where(Index, d) + "the name does not stand there";
    if (Index > 0) {
        const TUnrealScriptDeclaration& p = List[Index - 1];
        // Two declarations at the same position pass.
        if (d.Line < p.Line || (d.Line == p.Line && d.Column < p.Column))
            return Where(Index, d) + "before the one listed ahead of it";
    }
    // Parent is an index into List, or -1 at the top level: entry 3 may have -1 to 2. This also
    // keeps the parent lookup below in range.
    if (d.Parent >= int(Index) || d.Parent < -1)
        return Where(Index, d) + "parent not listed before it";
    int depth = d.Parent < 0 ? 0 : List[size_t(d.Parent)].Depth + 1;
    if (d.Depth != depth)
        return Where(Index, d) + "depth not one more than its parent's";
    for (const std::string* f :
         {&d.Name, &d.Keyword, &d.Type, &d.Modifiers, &d.Params, &d.Extends, &d.Within})
        if (!FieldIsOneShortLine(*f))
            return Where(Index, d) + "a text with a line break or too long";
    if (!FieldIsOneShortLine(DeclarationText(d)))
        return Where(Index, d) + "its outline text has a line break or is too long";
    return "";
}

bool SameDeclaration(const TUnrealScriptDeclaration& A, const TUnrealScriptDeclaration& B) {
    // The remaining texts count only as far as DeclarationText shows them.
    return A.Kind == B.Kind && A.Name == B.Name && A.Line == B.Line && A.Column == B.Column &&
           A.Parent == B.Parent && DeclarationText(A) == DeclarationText(B);
}

} // namespace

std::string CheckDeclarationsBytes(const uint8_t* Data, size_t Size) {
    // The explicit size means the bytes need no terminator and may include zeros.
    std::vector<std::string> lines =
        SplitDeclarationLines(std::string_view((const char*)Data, Size));
    TDeclarationList list = ReadDeclarations(lines);
    for (size_t i = 0; i < list.size(); ++i) {
        std::string error = CheckOne(lines, list, i);
        if (!error.empty())
            return error;
    }
    TStringList strings;
    for (const std::string& l : lines)
        strings.Add(l);
    TDeclarationList again = ReadDeclarations(TStringsDeclarationSource(strings));
    // Equal sizes let the loop below index both lists with i.
    if (again.size() != list.size())
        return "a string list gives another number of declarations";
    for (size_t i = 0; i < list.size(); ++i)
        if (!SameDeclaration(list[i], again[i]))
            return Where(i, again[i]) + "another declaration from a string list";
    return "";
}
