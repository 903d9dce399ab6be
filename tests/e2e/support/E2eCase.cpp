/*
 * Turns a text file describing an end-to-end case into a TE2eCase, then plays it against the real
 * main window and reports what differs. LoadCase splits the file into sections and hands their
 * lines to TCaseReader, which decodes texts to code-page bytes and keeps the current line number
 * for its error messages. RunCase writes the input to a temporary file, gives the dialog answers
 * to the keyboard before the window exists, records editor commands while the keys play, saves,
 * and compares bytes, caret, selection and commands. Expected and recorded commands both pass
 * through AppendCommand, so they are joined alike before they are compared.
 */
#include "support/E2eCase.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

#include "app/uMain.h"
#include "editor/kxCustomEdit.h"
#include "platform/Clipbrd.h"
#include "platform/CodePage.h"
#include "platform/Forms.h"
#include "platform/SysUtils.h"

namespace fs = std::filesystem;

namespace {

// ---- reading a case ---------------------------------------------------------------------

class TCaseReader {
public:
    // Path is used for error messages alone; the reader opens no file.
    explicit TCaseReader(std::string Path) : FPath(std::move(Path)) {}
    // Builds messages such as "cases/edit/undo.case:12: unknown key Foo". The number is the one
    // last given to SetLine, so set the line before decoding anything from it.
    [[noreturn]] void Fail(const std::string& What) const {
        throw std::runtime_error(FPath + ":" + std::to_string(FLine) + ": " + What);
    }
    void SetLine(int Line) { FLine = Line; }

    // Text of a case (UTF-8, escapes) as code-page bytes.
    std::string Decode(const std::string& Text) const;
    // One line of an in or out section: its bytes and whether a line break follows.
    std::string DecodeLine(const std::string& Line, bool& Break) const;
    // The whitespace-separated tokens of a line; quoted parts may hold blanks, '#' outside
    // quotes starts a comment.
    std::vector<std::string> Tokens(const std::string& Line) const;
    TKeyStep KeyStep(const std::string& Token) const;
    TSeenCommand Command(const std::string& Token) const;
    TDialogAnswer Answer(const std::string& Line) const;
    // Splits "Token*3" into the token and its count.
    std::string Repeat(const std::string& Token, int& Count) const;
    // The quoted part of Prefix"...", decoded.
    std::string Quoted(const std::string& Token, size_t Open) const;

private:
    std::string FPath;
    // Stays 0 until the first SetLine; real lines count from 1.
    int FLine = 0;
};

// Value 0 to 15 of a hex digit in either case, or -1 for another character, which Decode relies on
// to reject a bad \x escape.
int HexDigit(char C) {
    if (C >= '0' && C <= '9')
        return C - '0';
    // The cast matters: a negative char passed to tolower is undefined behaviour.
    C = char(std::tolower((unsigned char)C));
    return C >= 'a' && C <= 'f' ? C - 'a' + 10 : -1;
}

// Collects ordinary characters in plain and converts them in runs, so a multi-byte UTF-8 character
// reaches CodePageFromUtf8 whole. Escapes go straight to the result as raw bytes, without
// conversion. For example, a\x41 converts "a", then appends 4 * 16 + 1 = 65, giving "aA".
std::string TCaseReader::Decode(const std::string& Text) const {
    std::string bytes;
    std::string plain;
    auto flush = [&] {
        bytes += CodePageFromUtf8(plain);
        plain.clear();
    };
    for (size_t i = 0; i < Text.size(); ++i) {
        if (Text[i] != '\\') {
            plain += Text[i];
            continue;
        }
        if (++i >= Text.size())
            Fail("a backslash ends the text");
        // The text before the escape must be converted and appended first, or the escape's byte
        // would land ahead of it.
        flush();
        switch (Text[i]) {
        case '\\':
        case '"':
            bytes += Text[i];
            break;
        case 't':
            bytes += '\t';
            break;
        case 'r':
            bytes += '\r';
            break;
        case 'n':
            bytes += '\n';
            break;
        case 'x': {
            // The bounds checks make a cut-off escape such as \x4 fail with the message below
            // instead of reading past the text.
            int high = i + 1 < Text.size() ? HexDigit(Text[i + 1]) : -1;
            int low = i + 2 < Text.size() ? HexDigit(Text[i + 2]) : -1;
            if (high < 0 || low < 0)
                Fail("\\x needs two hex digits");
            bytes += char(high * 16 + low);
            // Skips the two digits; the loop's own increment then moves past the second one.
            i += 2;
            break;
        }
        default:
            Fail(std::string("unknown escape \\") + Text[i]);
        }
    }
    flush();
    return bytes;
}

std::string TCaseReader::DecodeLine(const std::string& Line, bool& Break) const {
    size_t backslashes = 0;
    while (backslashes < Line.size() && Line[Line.size() - 1 - backslashes] == '\\')
        ++backslashes;
    Break = backslashes % 2 == 0;
    return Decode(Break ? Line : Line.substr(0, Line.size() - 1));
}

std::vector<std::string> TCaseReader::Tokens(const std::string& Line) const {
    std::vector<std::string> tokens;
    std::string token;
    bool quoted = false;
    for (size_t i = 0; i < Line.size(); ++i) {
        char c = Line[i];
        if (quoted) {
            // Quotes and escapes are kept as written, since Quoted and Decode interpret them
            // later. Copying the character after a backslash along with it keeps \" from closing
            // the quote.
            token += c;
            if (c == '\\' && i + 1 < Line.size())
                token += Line[++i];
            else if (c == '"')
                quoted = false;
            continue;
        }
        if (c == '#')
            break;
        if (std::isspace((unsigned char)c)) {
            if (!token.empty())
                tokens.push_back(token);
            token.clear();
            continue;
        }
        token += c;
        // A quote may open in the middle of a token, and text after the closing quote still
        // belongs to it. That keeps IME"a b" and "a b"*3 as one token each.
        quoted = c == '"';
    }
    if (quoted)
        Fail("a quote is not closed");
    if (!token.empty())
        tokens.push_back(token);
    return tokens;
}

// Down*3 gives "Down" and 3. In "a*3" a quote follows the star, so the star is part of the text
// and the token comes back whole with a count of 1; "a"*3 gives "a" with its quotes and 3. A star
// without pure digits after it is left in the token too, and a count of 0 fails.
std::string TCaseReader::Repeat(const std::string& Token, int& Count) const {
    Count = 1;
    size_t star = Token.rfind('*');
    if (star == std::string::npos || star == 0 || Token.find('"', star) != std::string::npos)
        return Token;
    std::string digits = Token.substr(star + 1);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), ::isdigit))
        return Token;
    Count = std::stoi(digits);
    if (Count < 1)
        Fail("a repeat count must be at least 1: " + Token);
    return Token.substr(0, star);
}

// Open is the index of the opening quote. For IME"ab" it is 3 and the size is 7, so 7 - 3 - 2 = 2
// characters are decoded. The size check makes sure the closing quote is not the opening one
// again.
std::string TCaseReader::Quoted(const std::string& Token, size_t Open) const {
    if (Token.size() < Open + 2 || Token.back() != '"')
        Fail("not a quoted text: " + Token);
    return Decode(Token.substr(Open + 1, Token.size() - Open - 2));
}

// Compares without regard to case. The sizes are compared first because std::equal reads as many
// characters from B as A has.
bool SameName(const std::string& A, const std::string& B) {
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) {
               return std::tolower((unsigned char)X) == std::tolower((unsigned char)Y);
           });
}

struct TKeyName {
    const char* Name;
    uint16_t Key;
    bool Keypad;
};

// Several names may share a key. The Num entries give the same key codes as the main keys and
// differ just in Keypad, so a backend has to look at that flag to tell NumEnter from Enter.
const TKeyName KeyNames[] = {
    {"Enter", VK_RETURN, false},   {"Return", VK_RETURN, false},  {"Tab", VK_TAB, false},
    {"Esc", VK_ESCAPE, false},     {"Escape", VK_ESCAPE, false},  {"Space", VK_SPACE, false},
    {"Backspace", VK_BACK, false}, {"BkSp", VK_BACK, false},      {"Del", VK_DELETE, false},
    {"Delete", VK_DELETE, false},  {"Ins", VK_INSERT, false},     {"Insert", VK_INSERT, false},
    {"Home", VK_HOME, false},      {"End", VK_END, false},        {"PgUp", VK_PRIOR, false},
    {"PageUp", VK_PRIOR, false},   {"PgDn", VK_NEXT, false},      {"PageDown", VK_NEXT, false},
    {"Up", VK_UP, false},          {"Down", VK_DOWN, false},      {"Left", VK_LEFT, false},
    {"Right", VK_RIGHT, false},    {"Shift", VK_SHIFT, false},    {"Ctrl", VK_CONTROL, false},
    {"Alt", VK_MENU, false},       {"NumEnter", VK_RETURN, true}, {"NumHome", VK_HOME, true},
    {"NumEnd", VK_END, true},      {"NumPgUp", VK_PRIOR, true},   {"NumPgDn", VK_NEXT, true},
    {"NumUp", VK_UP, true},        {"NumDown", VK_DOWN, true},    {"NumLeft", VK_LEFT, true},
    {"NumRight", VK_RIGHT, true},  {"NumIns", VK_INSERT, true},   {"NumDel", VK_DELETE, true},
};

// Fills Key, and Keypad for names from the table, and leaves the rest of Step alone. Returns false
// for an unknown name, so that KeyStep can report the whole token.
bool KeyOfName(const std::string& Name, TKeyStep& Step) {
    // Letters are stored in upper case, and that does not imply Shift: "a" and "A" both give the
    // key 'A' with no modifier.
    if (Name.size() == 1 && std::isalnum((unsigned char)Name[0])) {
        Step.Key = uint16_t(std::toupper((unsigned char)Name[0]));
        return true;
    }
    // Num0 to Num9 are the keypad's digits, with their own key codes; Keypad stays false for them,
    // unlike for NumHome and the like.
    if (Name.size() == 4 && SameName(Name.substr(0, 3), "Num") &&
        std::isdigit((unsigned char)Name[3])) {
        Step.Key = uint16_t(VK_NUMPAD0 + (Name[3] - '0'));
        return true;
    }
    // A lone F has been taken as a letter above, so at least one digit follows here. F12 gives
    // VK_F1 + 11; F0 and F13 are refused.
    if (Name.size() >= 2 && (Name[0] == 'F' || Name[0] == 'f') &&
        std::all_of(Name.begin() + 1, Name.end(), ::isdigit)) {
        int n = std::stoi(Name.substr(1));
        if (n < 1 || n > 12)
            return false;
        Step.Key = uint16_t(VK_F1 + n - 1);
        return true;
    }
    for (const TKeyName& k : KeyNames)
        if (SameName(Name, k.Name)) {
            Step.Key = k.Key;
            Step.Keypad = k.Keypad;
            return true;
        }
    return false;
}

// Three forms, told apart by how the token starts: a quoted text to type, IME"..." to compose, and
// otherwise a key with its modifiers. The token must not be empty, which holds for those from
// Tokens and Repeat.
TKeyStep TCaseReader::KeyStep(const std::string& Token) const {
    TKeyStep step;
    step.Token = Token;
    if (Token.front() == '"') {
        step.Kind = TKeyStep::ksText;
        step.Text = Quoted(Token, 0);
        return step;
    }
    if (Token.size() > 3 && SameName(Token.substr(0, 4), "IME\"")) {
        step.Kind = TKeyStep::ksCompose;
        step.Text = Quoted(Token, 3);
        return step;
    }
    std::string rest = Token;
    // Takes one modifier off the front per round: Ctrl+Shift+F3 includes ssCtrl, then ssShift, and
    // leaves F3. A plus at the very end stops the loop, so "Ctrl+" is reported as an unknown key.
    for (size_t plus; (plus = rest.find('+')) != std::string::npos && plus + 1 < rest.size();) {
        std::string modifier = rest.substr(0, plus);
        if (SameName(modifier, "Ctrl"))
            step.Shift.Include(ssCtrl);
        else if (SameName(modifier, "Shift"))
            step.Shift.Include(ssShift);
        else if (SameName(modifier, "Alt"))
            step.Shift.Include(ssAlt);
        else
            Fail("unknown modifier in " + Token);
        rest = rest.substr(plus + 1);
    }
    if (!KeyOfName(rest, step))
        Fail("unknown key " + Token);
    // A modifier key reports itself as held.
    if (step.Key == VK_SHIFT)
        step.Shift.Include(ssShift);
    if (step.Key == VK_CONTROL)
        step.Shift.Include(ssCtrl);
    if (step.Key == VK_MENU)
        step.Shift.Include(ssAlt);
    return step;
}

// Accepts a command by its identifier or by its number, with a quoted text directly behind it for
// ecChar and ecImeStr. The text is compulsory for those two and refused for others. ecChar"abc"
// stands for three consecutive characters, matching the way AppendCommand joins them.
TSeenCommand TCaseReader::Command(const std::string& Token) const {
    TSeenCommand command;
    size_t quote = Token.find('"');
    std::string name = Token.substr(0, quote);
    if (!std::all_of(name.begin(), name.end(), ::isdigit) || name.empty()) {
        if (!IdentToCommand(name, command.Command))
            Fail("unknown command " + Token);
    } else {
        command.Command = TkxEditorCommand(std::stoi(name));
    }
    if (quote != std::string::npos) {
        if (command.Command != ecChar && command.Command != ecImeStr)
            Fail("only ecChar and ecImeStr take a text: " + Token);
        command.Text = Quoted(Token, quote);
    } else if (command.Command == ecChar || command.Command == ecImeStr) {
        Fail(name + " needs its text in quotes: " + Token);
    }
    return command;
}

// Parses one line of the dialogs section: the kind, then quoted texts, then bare words. The line
// must hold at least one token, which LoadCase checks first, because tokens.front() is read
// unconditionally. Kinds and words are matched without regard to case.
TDialogAnswer TCaseReader::Answer(const std::string& Line) const {
    std::vector<std::string> tokens = Tokens(Line);
    TDialogAnswer answer;
    answer.Line = Line;
    const std::string kind = tokens.front();
    // The quoted texts first, then the words.
    std::vector<std::string> texts, words;
    for (size_t i = 1; i < tokens.size(); ++i) {
        if (tokens[i].front() == '"') {
            if (!words.empty())
                Fail("the texts of a dialog come before its words: " + Line);
            texts.push_back(Quoted(tokens[i], 0));
        } else {
            words.push_back(tokens[i]);
        }
    }
    // Checks the count before the branches below index into texts.
    auto needTexts = [&](size_t Count) {
        if (texts.size() != Count)
            Fail(kind + " takes " + std::to_string(Count) + " quoted texts: " + Line);
    };
    if (SameName(kind, "message")) {
        needTexts(1);
        answer.Kind = TDialogAnswer::daMessage;
        answer.Text = texts[0];
        if (!words.empty())
            Fail("a message box is answered with OK alone: " + Line);
        return answer;
    }
    if (SameName(kind, "warning") || SameName(kind, "question")) {
        const bool question = SameName(kind, "question");
        needTexts(2);
        answer.Kind = question ? TDialogAnswer::daQuestion : TDialogAnswer::daWarning;
        answer.Prompt = texts[0];
        answer.Text = texts[1];
        if (!question && !words.empty())
            Fail("a warning box is answered with OK alone: " + Line);
        // Exactly one word is required here, which is what makes reading words[0] valid, both in
        // this test and in the line that sets Yes.
        if (question &&
            (words.size() != 1 || !(SameName(words[0], "yes") || SameName(words[0], "no"))))
            Fail("a question is answered with yes or no: " + Line);
        answer.Yes = question && SameName(words[0], "yes");
        return answer;
    }
    if (SameName(kind, "input")) {
        answer.Kind = TDialogAnswer::daInput;
        // Whether the box is cancelled decides how many texts are needed: caption and prompt alone
        // with cancel, and the typed text as a third without it.
        answer.Cancelled = words.size() == 1 && SameName(words[0], "cancel");
        needTexts(answer.Cancelled ? 2 : 3);
        if (!answer.Cancelled && !words.empty())
            Fail("an input box is answered with a text or cancel: " + Line);
        // The caption goes into Text here and the prompt into Prompt, whereas warning and question
        // boxes keep their caption in Prompt.
        answer.Text = texts[0];
        answer.Prompt = texts[1];
        if (!answer.Cancelled)
            answer.Typed = texts[2];
        return answer;
    }
    const bool replace = SameName(kind, "replace");
    if (!replace && !SameName(kind, "find"))
        Fail("unknown dialog " + kind);
    answer.Kind = replace ? TDialogAnswer::daReplace : TDialogAnswer::daFind;
    needTexts(replace ? 2 : 1);
    answer.Text = texts[0];
    if (replace)
        answer.Typed = texts[1];
    // Options set flags, so their order is free; buttons are appended, so they are pressed in the
    // order written and may repeat, as in "next next". The tests on replace refuse "up" for a
    // replace dialog, and "selection", "replace" and "all" for a find dialog.
    for (const std::string& w : words) {
        if (SameName(w, "case"))
            answer.MatchCase = true;
        else if (SameName(w, "word"))
            answer.WholeWord = true;
        else if (!replace && SameName(w, "up"))
            answer.Up = true;
        else if (replace && SameName(w, "selection"))
            answer.SelectionOnly = true;
        else if (SameName(w, "next"))
            answer.Buttons.push_back(frFindNext);
        else if (replace && SameName(w, "replace"))
            answer.Buttons.push_back(frReplace);
        else if (replace && SameName(w, "all"))
            answer.Buttons.push_back(frReplaceAll);
        else
            Fail("unknown word " + w + " for the " + kind + " dialog: " + Line);
    }
    return answer;
}

std::string ReadFileBytes(const std::string& Path) {
    std::ifstream in(Path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + Path);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Drops a CR at the end of a line, so a case file reads the same with LF or CRLF line ends.
// SectionText adds its own CRLF afterwards.
std::vector<std::string> Lines(const std::string& Text) {
    std::vector<std::string> lines;
    std::istringstream in(Text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

fs::path CasesFolder() {
    return fs::path(TARVO_SOURCE_DIR) / "tests" / "e2e" / "cases";
}

// A section of a case: its name and its lines, each with its line number.
struct TSection {
    std::string Name;
    std::vector<std::pair<int, std::string>> Lines;
};

// LoadCase treats a section that matches none of its named branches as commands, so a name added
// here needs a branch of its own there.
const char* const SectionNames[] = {"in",  "keys",  "commands", "dialogs",
                                    "out", "caret", "selected"};

// The lines of the case by section; the lines before the first section are left out.
std::vector<TSection> SplitSections(TCaseReader& Reader, const std::vector<std::string>& Lines) {
    std::vector<TSection> sections;
    for (size_t i = 0; i < Lines.size(); ++i) {
        const std::string& line = Lines[i];
        Reader.SetLine(int(i + 1));
        // A header is "--- " and a name, with a comment allowed after it. Other lines are kept
        // raw, because in an in or out section '#' and blank lines are content. A content line
        // that itself begins with "--- " has to hide it from this test, for example as \x2d-- .
        if (line.rfind("--- ", 0) != 0) {
            if (!sections.empty())
                sections.back().Lines.push_back({int(i + 1), line});
            continue;
        }
        std::vector<std::string> words = Reader.Tokens(line.substr(4));
        std::string name = words.empty() ? "" : words.front();
        if (std::find(std::begin(SectionNames), std::end(SectionNames), name) ==
            std::end(SectionNames))
            Reader.Fail("unknown section " + line);
        // A second section of the same name would overwrite or extend the first in LoadCase, so it
        // is refused.
        for (const TSection& s : sections)
            if (s.Name == name)
                Reader.Fail("a second " + name + " section");
        sections.push_back({name, {}});
    }
    return sections;
}

// The bytes of an in or out section.
std::string SectionText(TCaseReader& Reader, const TSection& Section) {
    // An empty line adds a bare CRLF, so a blank line left before the next header counts as part
    // of the text. To end the text without a line break, its last line ends in a single backslash.
    std::string text;
    for (const auto& [number, line] : Section.Lines) {
        Reader.SetLine(number);
        bool lineBreak;
        text += Reader.DecodeLine(line, lineBreak);
        if (lineBreak)
            text += "\r\n";
    }
    return text;
}

// Each token of a keys or commands section, as often as it repeats.
template <typename F> void ForEachToken(TCaseReader& Reader, const TSection& Section, F&& Take) {
    for (const auto& [number, line] : Section.Lines) {
        Reader.SetLine(number);
        for (const std::string& token : Reader.Tokens(line)) {
            int count;
            std::string single = Reader.Repeat(token, count);
            for (int n = 0; n < count; ++n)
                Take(single);
        }
    }
}

// The point of a caret section: its column and line, as "12,3".
TPoint SectionPoint(TCaseReader& Reader, const TSection& Section) {
    std::vector<std::string> tokens;
    ForEachToken(Reader, Section, [&](const std::string& T) { tokens.push_back(T); });
    int column = 0, line = 0;
    char rest = 0;
    // The trailing %c catches leftovers: "12,3" converts two fields, while "12,3x" converts three
    // and "12" one, and both of those fail.
    if (tokens.size() != 1 || std::sscanf(tokens[0].c_str(), "%d,%d%c", &column, &line, &rest) != 2)
        Reader.Fail("a caret section holds its column and line, as 12,3");
    return Point(column, line);
}

} // namespace

// Sections may come in any order. The expectations are optionals, and RunCase checks just those
// that are set, so an empty selected section means "nothing is selected" while a missing one means
// "not checked".
TE2eCase LoadCase(const std::string& Name) {
    TE2eCase result;
    result.Name = Name;
    result.Path = (CasesFolder() / (Name + ".case")).string();
    TCaseReader reader("cases/" + Name + ".case");
    std::vector<std::string> lines = Lines(ReadFileBytes(result.Path));
    bool hasIn = false, hasKeys = false;
    for (const TSection& section : SplitSections(reader, lines)) {
        if (section.Name == "in") {
            result.Input = SectionText(reader, section);
            hasIn = true;
        } else if (section.Name == "out") {
            result.Output = SectionText(reader, section);
        } else if (section.Name == "selected") {
            result.Selected = SectionText(reader, section);
        } else if (section.Name == "caret") {
            result.Caret = SectionPoint(reader, section);
        } else if (section.Name == "keys") {
            ForEachToken(reader, section,
                         [&](const std::string& T) { result.Keys.push_back(reader.KeyStep(T)); });
            hasKeys = true;
        } else if (section.Name == "dialogs") {
            for (const auto& [number, line] : section.Lines) {
                reader.SetLine(number);
                // Answer needs a token to read the kind from, so blank and comment lines are
                // skipped here.
                if (!reader.Tokens(line).empty())
                    result.Dialogs.push_back(reader.Answer(line));
            }
        } else {
            // Set before any token is read, so an empty commands section expects that no command
            // is seen.
            result.Commands.emplace();
            ForEachToken(reader, section, [&](const std::string& T) {
                AppendCommand(*result.Commands, reader.Command(T));
            });
        }
    }
    // The checks below concern the whole case, so their errors point to the file's last line.
    reader.SetLine(int(lines.size()));
    if (!hasIn || !hasKeys)
        reader.Fail("a case needs an in and a keys section");
    if (!result.Output && !result.Commands && !result.Caret && !result.Selected)
        reader.Fail("a case needs an out, commands, caret or selected section");
    return result;
}

// A file edit/undo.case below the folder becomes "edit/undo", the form that LoadCase turns back
// into a path. Directory iteration has no defined order, so the sort is what keeps the list stable
// between runs.
std::vector<std::string> CaseNames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(CasesFolder()))
        if (entry.is_regular_file() && entry.path().extension() == ".case")
            names.push_back(
                entry.path().lexically_relative(CasesFolder()).replace_extension().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string CaseTestName(const std::string& Name) {
    std::string name = Name;
    for (char& c : name)
        if (!std::isalnum((unsigned char)c))
            c = '_';
    return name;
}

// frDown is set for a find dialog alone, since a replace dialog has no direction to choose.
TFindOptions AnswerChoices(const TDialogAnswer& Answer) {
    TFindOptions choices;
    if (Answer.Kind == TDialogAnswer::daFind && !Answer.Up)
        choices.Include(frDown);
    if (Answer.MatchCase)
        choices.Include(frMatchCase);
    if (Answer.WholeWord)
        choices.Include(frWholeWord);
    if (Answer.SelectionOnly)
        choices.Include(frSelectionOnly);
    return choices;
}

// ---- commands -------------------------------------------------------------------------

void AppendCommand(std::vector<TSeenCommand>& Commands, TSeenCommand Command) {
    // Typing "ab" arrives as two ecChar commands and becomes one entry with the text "ab". Another
    // command between them keeps them apart, so the order of commands is still compared.
    if (Command.Command == ecChar && !Commands.empty() && Commands.back().Command == ecChar)
        Commands.back().Text += Command.Text;
    else
        Commands.push_back(std::move(Command));
}

namespace {

// Code-page bytes as a case writes them: control characters as escapes, the rest as UTF-8.
// Inside quotes a quote is escaped; outside, each LF also ends the line shown.
std::string Escaped(const std::string& Bytes, bool Quoted) {
    // The reverse of Decode, so that a failure reads like the case file. A DEL byte comes out as
    // \x7f, and a CRLF outside quotes as \r\n followed by a real line break.
    std::string result;
    for (char c : Bytes) {
        unsigned char u = c;
        if (c == '\\' || (Quoted && c == '"'))
            result += std::string("\\") + c;
        else if (c == '\t')
            result += "\\t";
        else if (c == '\r')
            result += "\\r";
        else if (c == '\n')
            result += Quoted ? "\\n" : "\\n\n";
        else if (u < 32 || u == 127)
            result += Format("\\x%02x", u);
        else
            result += Utf8FromCodePage(std::string(1, c));
    }
    return result;
}

} // namespace

std::string CommandsText(const std::vector<TSeenCommand>& Commands) {
    std::string text;
    for (const TSeenCommand& c : Commands) {
        text += CommandToText(c.Command);
        if (c.Command == ecChar || c.Command == ecImeStr)
            text += "\"" + Escaped(c.Text, true) + "\"";
        text += "\n";
    }
    // The placeholder keeps an empty list visible in a failure message.
    return text.empty() ? "(none)\n" : text;
}

std::string ShowBytes(const std::string& Bytes) {
    std::string text = Escaped(Bytes, false);
    if (text.empty() || text.back() != '\n')
        text += "\n";
    return text;
}

// Both events share one handler, so user commands and built-in ones end up in a single list in the
// order they arrive. The handlers point to this recorder, which must therefore live as long as the
// editor can raise them.
void TCommandRecorder::Attach(TkxCustomEdit* Edit) {
    Edit->OnProcessCommand = TProcessCommandEvent::Bind<&TCommandRecorder::Command>(this);
    Edit->OnProcessUserCommand = TProcessCommandEvent::Bind<&TCommandRecorder::Command>(this);
}

// Command and AChar come by reference but are just read, so the editor goes on with what it was
// given. An ecImeStr without Data is recorded with an empty text.
void TCommandRecorder::Command(TObject*, TkxEditorCommand& Command, char& AChar, void* Data) {
    TSeenCommand seen{Command, ""};
    if (Command == ecChar)
        seen.Text = std::string(1, AChar);
    else if (Command == ecImeStr && Data)
        seen.Text = static_cast<const char*>(Data);
    AppendCommand(Seen, seen);
}

// ---- running a case ---------------------------------------------------------------------

namespace {

// Owns a fresh temporary folder per run and removes it with its contents when it goes out of
// scope, also when RunCase leaves by an exception.
class TCaseFolder {
public:
    TCaseFolder() {
        std::string pattern = (fs::temp_directory_path() / "tarvo-e2e-XXXXXX").string();
        // mkdtemp replaces the X characters in place with the name it created, so it needs the
        // string's own writable buffer, and pattern holds the real path afterwards.
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary folder");
        FPath = pattern;
    }
    ~TCaseFolder() {
        // The overload with an error code is used because throwing from a destructor would end the
        // program.
        std::error_code ignored;
        fs::remove_all(FPath, ignored);
    }
    fs::path File(const std::string& Name) const { return FPath / Name; }

private:
    fs::path FPath;
};

void WriteFileBytes(const fs::path& Path, const std::string& Bytes) {
    // Binary mode keeps line ends untouched, so the editor opens exactly the bytes the case
    // describes.
    std::ofstream out(Path, std::ios::binary);
    out << Bytes;
    if (!out)
        throw std::runtime_error("cannot write " + Path.string());
}

// Steps hold their texts as code-page bytes, while the keyboard takes UTF-8, hence the conversion
// back.
void PlayKeys(const std::vector<TKeyStep>& Keys, TE2eKeyboard& Keyboard) {
    for (const TKeyStep& step : Keys) {
        switch (step.Kind) {
        case TKeyStep::ksKey:
            Keyboard.Press(step);
            break;
        case TKeyStep::ksText:
            Keyboard.Type(Utf8FromCodePage(step.Text));
            break;
        case TKeyStep::ksCompose:
            Keyboard.Compose(Utf8FromCodePage(step.Text));
            break;
        }
    }
}

// What an earlier case copied must not stand in for a copy that failed.
void EmptyClipboard() {
    IClipboard* clipboard = Clipboard();
    clipboard->Open();
    clipboard->Empty();
    clipboard->Close();
}

} // namespace

std::string RunCase(const TE2eCase& Case, TE2eKeyboard& Keyboard) {
    // Declared first and so destroyed last, which keeps the file in place for as long as the
    // window may use it.
    TCaseFolder folder;
    std::string file = folder.File(fs::path(Case.Path).stem().string() + ".uc").string();
    WriteFileBytes(file, Case.Input);
    EmptyClipboard();
    std::string program = "tarvo";
    // These pointers lead into program and file, which stay alive and unchanged until RunCase
    // returns.
    char* argv[] = {program.data(), file.data()};
    SetCommandLine(2, argv);
    Application->Title = "Tarvo";
    // The boxes that opening the file brings come first; {FILE} in a box's text is the
    // file's path.
    std::vector<TDialogAnswer> dialogs = Case.Dialogs;
    // Works on a copy because Case is const. Just Text is searched; Prompt and Typed stay as
    // written.
    for (TDialogAnswer& a : dialogs)
        for (size_t at; (at = a.Text.find("{FILE}")) != std::string::npos;)
            a.Text.replace(at, 6, file);
    // Must come before the form is created, since opening the file can already bring up a box that
    // needs its answer.
    Keyboard.Script(dialogs);
    auto* form = Application->CreateForm<TfrmMain>();
    form->Show();
    TCommandRecorder recorder;
    // Attached after Show, so commands run while the window opens are not recorded.
    recorder.Attach(form->Editor);

    PlayKeys(Case.Keys, Keyboard);
    // Caret and selection are read before Ctrl+S, so they show what the case's own keys left
    // behind.
    TPoint caret = form->Editor->CaretPoint();
    std::string selected = form->Editor->GetSelText();
    // The same step KeyStep would make from "Ctrl+S". The save goes through the keyboard like the
    // rest, so a dialog it opens is answered from the script as well.
    TKeyStep save;
    save.Key = 'S';
    save.Shift = {ssCtrl};
    save.Token = "Ctrl+S";
    Keyboard.Press(save);
    std::string saved = ReadFileBytes(file);
    // Taken after the save, so a command that Ctrl+S brings to the editor is in the list too.
    std::vector<TSeenCommand> seen = recorder.Seen;
    Application->DestroyComponents();

    // The checks don't stop at the first mismatch; their messages are collected, so one run shows
    // everything that differs.
    std::string failure;
    if (Case.Output && saved != *Case.Output)
        failure +=
            "expected bytes:\n" + ShowBytes(*Case.Output) + "actual bytes:\n" + ShowBytes(saved);
    if (Case.Caret && caret != *Case.Caret)
        failure += Format("expected the caret at %d,%d, it is at %d,%d\n", Case.Caret->X,
                          Case.Caret->Y, caret.X, caret.Y);
    if (Case.Selected && selected != *Case.Selected)
        failure += "expected selected:\n" + ShowBytes(*Case.Selected) + "actual selected:\n" +
                   ShowBytes(selected);
    if (Case.Commands && seen != *Case.Commands)
        failure += "expected commands:\n" + CommandsText(*Case.Commands) + "actual commands:\n" +
                   CommandsText(seen);
    // Problems met by the backend fail the case even when all the comparisons hold.
    std::string problems = Keyboard.Problems();
    if (!problems.empty())
        failure += "on the way:\n" + problems;
    if (!failure.empty())
        failure = "case " + Case.Name + "\n" + failure;
    return failure;
}
