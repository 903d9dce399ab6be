/*
 * Splits a line of UnrealScript into named tokens, using one scanner with two sets of rules. Scan
 * goes from left to right, and each branch takes one stretch of text and moves on, so the tokens
 * cover the line up to its first NUL without gaps. Where rules overlap, the order of the branches
 * decides. With the first set the caller passes the same Range string from line to line, which
 * carries an open block comment over; the second set starts afresh on each line.
 */
#include "ReferenceScanner.h"

#include <algorithm>
#include <string_view>

namespace {

using std::string_view;

const std::string Letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
const std::string Digits = "0123456789";

// Where the two highlighters' rules part.
struct TRules {
    bool Directives;                  // '#' starts a directive; no block comment outlives its line
    std::string WordStart;            // characters that start an identifier
    std::string WordRest;             // characters that continue it
    std::string NumberRest;           // characters a number goes on with after its first digit
    bool EscapedQuotes;               // a backslash before a string's or name's quote escapes it
    std::string Invalid;              // single-character invalid tokens
    std::vector<string_view> Symbols; // every symbol form, the preferred one of a kind first
};

// A minus continues a number here, so "1e-5" is one token, and so is "3-2". '$' may start a word,
// while '#', ',' and '@' are invalid.
const TRules& RulesWithComments() {
    static const TRules rules{
        false,
        "$_" + Letters,
        "$_" + Letters + Digits,
        "-." + Digits + "ABCDEFLXabcdeflx",
        true,
        "#,@",
        {"!=", "!",  "%=", "%",  "&&",   "&=",  "&",   "(",  ")",  "*=", "*",   "++",
         "+=", "+",  "--", "-=", "-",    ".",   "/=",  "/",  ":",  ";",  "<<=", "<<",
         "<=", "<",  "==", "=",  ">>>=", ">>>", ">>=", ">>", ">=", ">",  "?",   "[",
         "]",  "^=", "^",  "{",  "}",    "~",   "||",  "|=", "|"},
    };
    return rules;
}

// Here "3-2" is three tokens, and ',' and '@' are symbols. '?' and '$' match no rule and become
// tkUnknown; ">>>" is read as ">>" and ">".
const TRules& RulesWithDirectives() {
    static const TRules rules{
        true,
        "_" + Letters,
        "_" + Letters + Digits,
        "." + Digits + "EFLUXeflux",
        false,
        "",
        {"!=", "!", "%=",  "%",  "&&", "&=", "&",  "(",   ")",   "*=", "*",  "++",
         "+=", "+", ",",   "--", "-=", "->", "-",  "...", ".",   "/=", "/",  "::",
         ":",  ";", "<<=", "<<", "<=", "<",  "==", "=",   ">>=", ">>", ">=", ">",
         "@",  "[", "]",   "^=", "^",  "{",  "}",  "~",   "||",  "|=", "|"},
    };
    return rules;
}

bool In(const std::string& Set, char C) {
    return C != '\0' && Set.find(C) != std::string::npos;
}

// The end of the quoted text opened at From: after the first Quote behind From that is not
// escaped, or the end of the line.
size_t QuotedEnd(string_view Line, size_t From, char Quote, bool Escapes) {
    // The search starts behind the opening quote, and the result is the position after the closing
    // one: for "ab" in double quotes at position 0 it is 4.
    for (size_t q = From + 1; q < Line.size(); ++q)
        if (Line[q] == Quote && !(Escapes && Line[q - 1] == '\\'))
            return q + 1;
    return Line.size();
}

std::vector<TNamedToken> Scan(const TRules& R, string_view Line, std::string& Range) {
    Line = Line.substr(0, Line.find('\0'));
    std::vector<TNamedToken> tokens;
    size_t pos = 0;
    // End is a position in the line, not a length, and must lie beyond pos, or the main loop would
    // not advance.
    auto take = [&](const char* Kind, size_t End) {
        tokens.push_back({int(pos), Kind, std::string(Line.substr(pos, End - pos))});
        pos = End;
    };

    // A block comment open at the end of the line before goes on to its "*/".
    if (Range == "rsComment" || Range == "rsDocument") {
        // An empty line inside a comment gives no token and leaves the comment open.
        if (Line.empty())
            return tokens;
        const char* kind = Range == "rsComment" ? "tkComment" : "tkDocument";
        size_t close = Line.find("*/");
        if (close == string_view::npos) {
            take(kind, Line.size());
            return tokens;
        }
        take(kind, close + 2);
        Range = "rsNormal";
    }

    while (pos < Line.size()) {
        const char c = Line[pos];
        const string_view rest = Line.substr(pos);
        // The cast keeps bytes from 128 up from being negative where char is signed, which would
        // make them blanks. Tabs and other control characters count as tkSpace.
        if ((unsigned char)c <= ' ') {
            size_t end = pos;
            while (end < Line.size() && (unsigned char)Line[end] <= ' ')
                ++end;
            take("tkSpace", end);
        } else if (In(R.WordStart, c)) {
            size_t end = pos + 1;
            while (end < Line.size() && In(R.WordRest, Line[end]))
                ++end;
            std::string word(Line.substr(pos, end - pos));
            const auto& keywords = ReferenceKeywords();
            // The whole word is compared with its case: "class" is a keyword, "Class" an
            // identifier.
            bool keyword = std::find(keywords.begin(), keywords.end(), word) != keywords.end();
            take(keyword ? "tkKeyword" : "tkIdentifier", end);
        } else if (In(Digits, c)) {
            size_t end = pos + 1;
            // A number stops before two dots, so "1..5" gives the number 1, two dot symbols and
            // the number 5. Otherwise the dots, which may continue a number, would join it all.
            while (end < Line.size() && In(R.NumberRest, Line[end]) &&
                   !(Line.substr(end).starts_with("..")))
                ++end;
            take("tkNumber", end);
        } else if (c == '"') {
            // After three quotes the search starts behind the third. Without this the first two
            // would already be a complete, empty string.
            size_t from = rest.starts_with("\"\"\"") ? pos + 2 : pos;
            take("tkString", QuotedEnd(Line, from, '"', R.EscapedQuotes));
        } else if (c == '\'') {
            take("tkString", QuotedEnd(Line, pos, '\'', R.EscapedQuotes));
        } else if (rest.starts_with("//")) {
            // The comment branches must come before the symbols, or the '/' would be taken as an
            // operator.
            take("tkComment", Line.size());
        } else if (rest.starts_with("/*") && R.Directives) {
            // "/*/" is a whole comment: the closing pair may share the opener's star.
            size_t close = Line.find("*/", pos + 1);
            // An unclosed comment ends with its line and Range is left alone, so the next line
            // starts normally.
            take("tkComment", close == string_view::npos ? Line.size() : close + 2);
        } else if (rest.starts_with("/*")) {
            bool doc = rest.starts_with("/**");
            const char* kind = doc ? "tkDocument" : "tkComment";
            size_t close = Line.find("*/", pos + (doc ? 3 : 2));
            if (close == string_view::npos) {
                Range = doc ? "rsDocument" : "rsComment";
                take(kind, Line.size());
            } else {
                take(kind, close + 2);
            }
        } else if (c == '#' && R.Directives) {
            // Takes everything up to the line's end, wherever the '#' stands, including a "//"
            // comment behind it.
            take("tkDirective", Line.size());
        } else if (In(R.Invalid, c)) {
            take("tkInvalid", pos + 1);
        } else {
            size_t length = 0;
            // The first match wins, so longer forms must stand before their own beginnings: with
            // "<" ahead of "<<=", the latter would fall apart.
            for (string_view form : R.Symbols)
                if (rest.starts_with(form)) {
                    length = form.size();
                    break;
                }
            if (length > 0)
                take("tkSymbol", pos + length);
            else
                take("tkUnknown", pos + 1); // backslash, grave accent, 127..255, ...
        }
    }
    return tokens;
}

} // namespace

std::vector<TNamedToken> ReferenceUnrealScript2Line(const std::string& Line, std::string& Range) {
    // Any other state is left by the line's first token.
    if (Range != "rsComment" && Range != "rsDocument")
        Range = "rsNormal";
    return Scan(RulesWithComments(), Line, Range);
}

std::vector<TNamedToken> ReferenceUnrealScriptLine(const std::string& Line, std::string& Range) {
    // Matches neither comment state, and the directive rules never set Range, so it is still "0"
    // on return.
    Range = "0";
    return Scan(RulesWithDirectives(), Line, Range);
}

// Both rule sets use this list. Its order does not matter to Scan, which searches it from front to
// back.
const std::vector<std::string>& ReferenceKeywords() {
    static const std::vector<std::string> words = {
        "abstract",
        "auto",
        "bool",
        "break",
        "byte",
        "case",
        "char",
        "class",
        "coerce",
        "config",
        "const",
        "continue",
        "default",
        "defaultproperties",
        "do",
        "dot",
        "else",
        "enum",
        "event",
        "exec",
        "expands",
        "extends",
        "false",
        "final",
        "float",
        "for",
        "foreach",
        "function",
        "globalconfig",
        "guid",
        "if",
        "ignores",
        "import",
        "int",
        "iterator",
        "latent",
        "local",
        "localized",
        "lodmesh",
        "mesh",
        "name",
        "native",
        "nativereplication",
        "new",
        "noexport",
        "none",
        "null",
        "operator",
        "optional",
        "out",
        "plane",
        "preoperator",
        "private",
        "protected",
        "public",
        "reliable",
        "replication",
        "return",
        "rot",
        "rotator",
        "self",
        "simulated",
        "singular",
        "sound",
        "spawn",
        "state",
        "static",
        "string",
        "struct",
        "super",
        "switch",
        "texture",
        "transient",
        "true",
        "unreliable",
        "var",
        "vect",
        "vector",
        "while",
    };
    return words;
}
