// The editing commands on the headless backend: what each one does to the lines and the
// caret, the undo records it pushes, and that undoing gives back the text byte for byte and
// redoing the edited text again; the read-only rule, the modes, the marks that move, and the
// options and modes given back when a command raises.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "editor/kxCustomEdit.h"
#include "highlighters/UnrealScriptParser2.h"
#include "platform/CodePage.h"
#include "platform/SysUtils.h"
#include "platform/headless/HeadlessBackend.h"
#include "support/BarLines.h"
#include "support/MarkModel.h"
#include "support/WindowRaster.h"

namespace {

// Writes CR, LF, tab and bytes from 127 up as visible escapes, so a failed comparison shows which
// bytes differ and a record stays on one line. The two bytes 0x82 0xA0, for instance, come out as
// the eight characters \x82\xA0. Other control characters pass through as they are.
std::string Shown(const std::string& S) {
    std::string r;
    for (char c : S) {
        // The cast to unsigned char in the last test matters: where char is signed, bytes from 128
        // up are negative, would fail the comparison with 127 and would be printed raw.
        if (c == '\r')
            r += "\\r";
        else if (c == '\n')
            r += "\\n";
        else if (c == '\t')
            r += "\\t";
        else if (static_cast<unsigned char>(c) >= 127)
            r += Format("\\x%02X", static_cast<unsigned char>(c));
        else
            r += c;
    }
    return r;
}

// The enum value is the index into the table, so the names must stand in the order in which
// TUndoReason declares its values, with urNone right after the last one. A reason added to the
// enum needs its name at the same place here, or the reasons behind it are printed under wrong
// names. From urNone up the table is not touched.
const char* ReasonName(TUndoReason R) {
    static const char* const names[] = {"urInsert",        "urPaste",     "urDragInsert",
                                        "urDeleteForward", "urDelete",    "urSelDelete",
                                        "urDragDelete",    "urLineBreak", "urIndent",
                                        "urUnindent",      "urReplaceAll"};
    return R < urNone ? names[R] : "urNone";
}

// The records of a list, oldest first: reason, start, end, text, and the mode when it is
// not normal.
std::string Records(const TUndoList& List) {
    // The cases compare this string character for character, so a change of the format here means
    // changing the expected records in them too. Positions are printed as (column,line). An empty
    // list gives an empty string, which is how a case says that its command pushes no record.
    std::string s;
    for (int i = 0; i < List.Count(); ++i) {
        const TUndoItem& r = List.Items(i);
        s += Format("%s%s (%d,%d) (%d,%d) \"%s\"", i ? "; " : "", ReasonName(r.Reason),
                    r.StartPos.X, r.StartPos.Y, r.EndPos.X, r.EndPos.Y, Shown(r.SavedText).c_str());
        // The mode is written only when it is column or line, so a record without a suffix also
        // asserts that the deletion or insertion was recorded in normal mode.
        if (r.SelMode != smNormal)
            s += r.SelMode == smColumn ? " column" : " line";
    }
    return s;
}

// Anchor may lie after Active, as in a selection from (4,1) back to (2,1). The caret ends up at
// Active, as it would after dragging, so this overrides any caret position set earlier.
void Select(TkxCustomEdit& E, TPoint Anchor, TPoint Active, TSelectionMode Mode) {
    E.SetSelectionMode(Mode);
    E.SetCaretPoint(Active);
    E.SetSelectionStart(Anchor);
    E.SetSelectionEnd(Active);
}

// Works on a copy of the whole set and writes it back, so the other options keep their values.
void SetOption(TkxCustomEdit& E, TkxEditorOption Option, bool On) {
    TkxEditorOptions options = E.GetOptions();
    if (On)
        options.Include(Option);
    else
        options.Exclude(Option);
    E.SetOptions(options);
}

// An editor as the main window has it (tab width 4, the highlighter), in a window of 40
// columns and 10 lines.
struct TScreen {
    TScreen() {
        // Many expected columns rest on this width: ecTab in column 3 goes to column 5, a block
        // indent puts in four spaces, and an unindent takes at most four.
        Edit.SetTabWidth(4);
        // The cases push only a few records each, far fewer than this, so undoing can go all the
        // way back to the opened text.
        Edit.SetMaxUndo(255);
        Edit.SetHighLighter(&Parser);
        Edit.SetBounds(0, 0, 2 + 40 * Edit.CellWidth() + 20, 10 * Edit.LineHeight() + 7);
        // The handle has to exist before the headless window can be looked up and given the focus,
        // so these steps must stay in this order.
        Edit.HandleNeeded();
        Window = THeadlessBackend::WindowOf(&Edit);
        Window->Focus(true);
    }
    // Takes the text in the bar notation of the cases, where | separates lines. The modified flag
    // is cleared after the text is set, which makes the opened text the unmodified state that
    // RunCases expects to find again after undoing. Raster exists only from here on, so a test has
    // to call Open before it asks for MatchesFreshPaint.
    void Open(const std::string& Bars) {
        Edit.SetText(TextOf(Bars));
        Edit.SetModified(false);
        Raster = std::make_unique<TWindowRaster>(*Window);
    }
    // Feeds a command to the editor in the form it expects: the first byte of Input as the
    // character, and for ecImeStr also a pointer to the whole string. With an empty Input the
    // character is zero.
    void Run(TkxEditorCommand Command, const std::string& Input = "") {
        // The pointer handed over is not const, so the string is copied into a local buffer. That
        // buffer lives until ProcessCommand has returned, and no longer.
        std::string data = Input;
        Edit.ProcessCommand(Command, Input.empty() ? '\0' : Input[0],
                            Command == ecImeStr ? data.data() : nullptr);
    }
    // Undoes every step, then redoes as many; the number of steps.
    int UndoAll() {
        // Only undoes, until CanUndo says no. The count lets the caller call Redo just as often to
        // get back to the edited text. It counts calls of Undo, not records, since one call may
        // take back a deletion together with the insertion that followed it.
        int steps = 0;
        while (Edit.CanUndo()) {
            Edit.Undo();
            ++steps;
        }
        return steps;
    }
    // The order of these members matters. The editor holds a pointer to Parser, so Parser is
    // declared first: it is built before Edit and destroyed after it. Raster, which works on the
    // editor's window, stands last and therefore goes first.
    TUnrealScriptParser2 Parser{nullptr};
    TkxCustomEdit Edit{nullptr};
    // Not deleted here; it is looked up from Edit in the constructor and stays null until then.
    THeadlessWindow* Window = nullptr;
    std::unique_ptr<TWindowRaster> Raster;
};

// The cases fill this struct by position, so a new field belongs at the end, with a default like
// Setup's, or each case has to be changed. Points are column first, then line, both counted from
// 1, and a column may lie past the end of its line.
struct TCase {
    const char* Name;
    const char* Before;
    // Set before Setup runs. In cases whose Setup comes from Selecting, the caret is then moved to
    // the active end, so the {1, 1} given there has no effect on the command.
    TPoint Caret;
    TkxEditorCommand Command;
    // ecChar: its character; ecImeStr: the string.
    const char* Input;
    // Lines in bar notation, as in Before. An empty line shows as nothing between two bars or
    // after the last one: "ab|" is the line "ab" followed by an empty line.
    const char* After;
    TPoint CaretAfter;
    // The undo list right after the command, as the function Records prints it, oldest first.
    const char* Records;
    // Optional last preparation, for a selection, an option or a mode. It runs after the text is
    // opened and the caret placed, and before the text to return to is noted.
    std::function<void(TkxCustomEdit&)> Setup = nullptr;
};

// Runs each case, then takes its change back and makes it again.
void RunCases(const std::vector<TCase>& Cases) {
    // Each case gets a screen of its own, so options, modes and undo records of one case cannot
    // reach the next.
    for (const TCase& c : Cases) {
        SCOPED_TRACE(c.Name);
        TScreen s;
        s.Open(c.Before);
        s.Edit.SetCaretPoint(c.Caret);
        if (c.Setup)
            c.Setup(s.Edit);
        // Read back from the editor instead of taken from c.Before, so the comparison after
        // undoing is with the exact bytes the editor held, trailing blanks and line ends included.
        std::string before = s.Edit.GetText();
        s.Run(c.Command, c.Input);
        EXPECT_EQ(LinesOf(s.Edit), c.After);
        EXPECT_EQ(s.Edit.CaretPoint(), c.CaretAfter)
            << "caret (" << s.Edit.CaretX() << "," << s.Edit.CaretY() << ")";
        // Has to be checked before UndoAll, which takes the steps back until nothing is left to
        // undo.
        EXPECT_EQ(Records(*s.Edit.UndoList()), c.Records);
        // Compares what has been painted so far with a full repaint: a command that changes a line
        // without having it redrawn fails here even if the text is right. The same check follows
        // the undoing and the redoing, which must redraw their lines too.
        EXPECT_TRUE(s.Raster->MatchesFreshPaint());
        std::string after = s.Edit.GetText();
        // For a case without records this is 0. The text must then equal the opened one without
        // any undoing, so a change that was made but not recorded fails in the next check.
        int steps = s.UndoAll();
        EXPECT_EQ(Shown(s.Edit.GetText()), Shown(before)) << "undone";
        // Open cleared the flag, so undoing back to that state must clear it again and not merely
        // restore the text.
        EXPECT_FALSE(s.Edit.GetModified()) << "undone";
        EXPECT_TRUE(s.Raster->MatchesFreshPaint()) << "undone";
        // As many Redo calls as there were undo steps, no more, which must end exactly at the text
        // the command made.
        for (int i = 0; i < steps; ++i)
            s.Edit.Redo();
        EXPECT_EQ(Shown(s.Edit.GetText()), Shown(after)) << "redone";
        EXPECT_TRUE(s.Raster->MatchesFreshPaint()) << "redone";
    }
}

// Captures by value, because the returned function is kept in the case and called later, when the
// arguments of this call no longer exist.
auto Selecting(TPoint Anchor, TPoint Active, TSelectionMode Mode = smNormal) {
    return [=](TkxCustomEdit& E) { Select(E, Anchor, Active, Mode); };
}

// Turns the option off for the whole case, so the undoing and the redoing are tested without it as
// well, not only the command.
auto Without(TkxEditorOption Option) {
    return [=](TkxCustomEdit& E) { SetOption(E, Option, false); };
}

// Switches to overwrite mode before the command. The records of such cases carry the characters
// written over, such as "b" when x replaces it in "abc".
auto Overwriting() {
    return [](TkxCustomEdit& E) { E.SetInsertMode(false); };
}

} // namespace

// ---- typing --------------------------------------------------------------------------------

TEST(EditingCommands, Typing) {
    // clang-format off
    RunCases({
        {"inside a line", "abc", {2, 1}, ecChar, "x", "axbc", {3, 1}, "urInsert (2,1) (3,1) \"\""},
        {"past the line end, padded with spaces", "ab", {6, 1}, ecChar, "x", "ab   x", {7, 1},
         "urInsert (6,1) (7,1) \"\""},
        {"the line loses its trailing blanks", "ab \t ", {1, 1}, ecChar, "x", "xab", {2, 1},
         "urInsert (1,1) (2,1) \"\""},
        {"at the end without kxeoScrollPastEol", "ab", {3, 1}, ecChar, "x", "abx", {4, 1},
         "urInsert (3,1) (4,1) \"\"", Without(kxeoScrollPastEol)},
        {"a control character changes nothing", "ab", {2, 1}, ecChar, "\x1b", "ab", {2, 1}, ""},
        {"DEL changes nothing", "ab", {2, 1}, ecChar, "\x7f", "ab", {2, 1}, ""},
        {"overwriting a character", "abc", {2, 1}, ecChar, "x", "axc", {3, 1},
         "urInsert (2,1) (3,1) \"b\"", Overwriting()},
        {"overwriting past the end", "ab", {4, 1}, ecChar, "x", "ab x", {5, 1},
         "urInsert (4,1) (5,1) \" \"", Overwriting()},
        {"overwriting the last character", "ab", {2, 1}, ecChar, "x", "ax", {3, 1},
         "urInsert (2,1) (3,1) \"b\"", Overwriting()},
        {"over a selection", "abcd", {1, 1}, ecChar, "x", "axd", {3, 1},
         "urSelDelete (2,1) (4,1) \"bc\"; urInsert (2,1) (3,1) \"\"", Selecting({2, 1}, {4, 1})},
        {"over a selection of lines", "ab|cd|ef", {1, 1}, ecChar, "x", "ab|xef", {2, 2},
         "urSelDelete (2,2) (1,2) \"cd\\r\\n\" line; urInsert (1,2) (2,2) \"\"",
         Selecting({2, 2}, {1, 2}, smLine)},
        // Whole lines that end the text: what replaces them gets a line of its own.
        {"over whole lines that end the text", "ab|cd|ef", {1, 1}, ecChar, "x", "ab|x", {2, 2},
         "urSelDelete (1,2) (1,3) \"cd\\r\\nef\" line; urInsert (1,2) (2,2) \"\"",
         Selecting({1, 2}, {1, 3}, smLine)},
        // The character goes in at the line of the block's active end, where the deletion
        // leaves the caret; its record starts there.
        {"over a column block whose active end is below", "abcd|efgh|ijkl", {1, 1}, ecChar, "x",
         "ad|eh|ixl", {3, 3},
         "urSelDelete (2,1) (4,3) \"bc\\r\\nfg\\r\\njk\" column; urInsert (2,3) (3,3) \"\"",
         Selecting({2, 1}, {4, 3}, smColumn)},
        {"a composed string", "ab", {2, 1}, ecImeStr, "xyz", "axyzb", {5, 1},
         "urInsert (2,1) (5,1) \"\""},
        {"a composed string over characters", "abcd", {2, 1}, ecImeStr, "xy", "axyd", {4, 1},
         "urInsert (2,1) (4,1) \"bc\"", Overwriting()},
        {"a composed string past the end", "ab", {5, 1}, ecImeStr, "xy", "ab  xy", {7, 1},
         "urInsert (5,1) (7,1) \"\""},
        // Two steps: the deletion is a urDelete, so it is not taken back with the insertion.
        {"a composed string over a selection", "abcd", {1, 1}, ecImeStr, "xy", "axyd", {4, 1},
         "urDelete (2,1) (4,1) \"bc\"; urInsert (2,1) (4,1) \"\"", Selecting({2, 1}, {4, 1})},
        // Line breaks break the line as a paste does, whatever the mode; no line holds CR or LF.
        {"a composed string with a line break", "xy", {2, 1}, ecImeStr, "a\r\nb", "xa|by",
         {2, 2}, "urInsert (2,1) (2,2) \"\""},
        {"a composed string with lone line breaks", "xy", {2, 1}, ecImeStr, "a\nb\rc",
         "xa|b|cy", {2, 3}, "urInsert (2,1) (2,3) \"\""},
        {"a composed string with a line break in overwrite mode", "xyz", {2, 1}, ecImeStr,
         "a\nb", "xa|byz", {2, 2}, "urInsert (2,1) (2,2) \"\"", Overwriting()},
        {"a composed string with a line break past the end", "ab", {4, 1}, ecImeStr, "c\n",
         "ab c|", {1, 2}, "urInsert (4,1) (1,2) \"\""},
        {"a composed string with a line break over a selection", "abcd", {1, 1}, ecImeStr,
         "x\ny", "ax|yd", {2, 2}, "urDelete (2,1) (4,1) \"bc\"; urInsert (2,1) (2,2) \"\"",
         Selecting({2, 1}, {4, 1})},
        // A column stays a character: each tab becomes four spaces.
        {"a composed string with tabs", "ab", {2, 1}, ecImeStr, "\tx\t", "a    x    b",
         {11, 1}, "urInsert (2,1) (11,1) \"\""},
    });
    // clang-format on
}

// With kxeoScrollPastEol off, typing at the line end still has to move the caret one column past
// the old end: "ab" with the caret at (3,1) becomes "abx" with the caret at (4,1). What the test
// guards is that the option is off again afterwards, whether the command ends normally or by an
// exception.
TEST(EditingCommands, TypingKeepsTheOptionsItLends) {
    TScreen s;
    s.Open("ab");
    SetOption(s.Edit, kxeoScrollPastEol, false);
    s.Edit.SetCaretPoint(Point(3, 1));
    s.Run(ecChar, "x");
    EXPECT_FALSE(s.Edit.GetOptions().Contains(kxeoScrollPastEol));
    // A command that raises gives the option back too.
    s.Edit.OnChange = TNotifyEvent::FromFunction([](TObject*) { throw std::runtime_error("x"); });
    // The exception must come through to the caller; swallowing it would fail here, before the
    // state left behind is even looked at.
    EXPECT_THROW(s.Run(ecChar, "y"), std::runtime_error);
    EXPECT_FALSE(s.Edit.GetOptions().Contains(kxeoScrollPastEol));
    // A paint lock left behind by the exception would keep the depth above zero.
    EXPECT_EQ(s.Edit.PaintLockDepth(), 0);
}

// ---- deleting ------------------------------------------------------------------------------

TEST(EditingCommands, Backspace) {
    // clang-format off
    RunCases({
        {"a character", "abc", {3, 1}, ecDeleteLastChar, "", "ac", {2, 1},
         "urDelete (2,1) (2,1) \"b\""},
        {"past the end only the caret moves", "ab", {6, 1}, ecDeleteLastChar, "", "ab", {5, 1},
         "urDelete (6,1) (6,1) \"\""},
        {"in column 1 the line joins the one above, less its trailing blanks", "ab |cd  ", {1, 2},
         ecDeleteLastChar, "", "ab cd", {4, 1}, "urDelete (4,1) (4,1) \"\\r\\n\""},
        {"in column 1 of line 1 nothing happens", "ab", {1, 1}, ecDeleteLastChar, "", "ab", {1, 1},
         ""},
        {"after the indentation: back to the level above", "    a|        b", {9, 2},
         ecDeleteLastChar, "", "    a|    b", {5, 2}, "urDelete (5,2) (5,2) \"    \""},
        {"after the indentation with no line above indented less", "        b", {9, 1},
         ecDeleteLastChar, "", "b", {1, 1}, "urDelete (1,1) (1,1) \"        \""},
        {"an empty line above counts as indented less", "  a||    b", {5, 3}, ecDeleteLastChar, "",
         "  a||b", {1, 3}, "urDelete (1,3) (1,3) \"    \""},
        {"without kxeoAutoIndent one blank", "    b", {5, 1}, ecDeleteLastChar, "", "   b", {4, 1},
         "urDelete (4,1) (4,1) \" \"", Without(kxeoAutoIndent)},
        {"a selection", "abcd", {1, 1}, ecDeleteLastChar, "", "ad", {2, 1},
         "urDelete (4,1) (2,1) \"bc\"", Selecting({4, 1}, {2, 1})},
    });
    // clang-format on
}

// Del past the line end pads the line first: in "ab" with the caret at (6,1) three spaces fill
// columns 3 to 5, and "cd" then starts in column 6. The record holds just the line break and not
// the padding, yet undoing has to give "ab" back without those spaces.
TEST(EditingCommands, Delete) {
    // clang-format off
    RunCases({
        {"a character", "abc", {2, 1}, ecDeleteChar, "", "ac", {2, 1},
         "urDeleteForward (2,1) (2,1) \"b\""},
        {"past the end the next line comes to the caret column", "ab|cd", {6, 1}, ecDeleteChar, "",
         "ab   cd", {6, 1}, "urDeleteForward (6,1) (6,1) \"\\r\\n\""},
        {"at the end of the last line nothing happens", "ab", {3, 1}, ecDeleteChar, "", "ab",
         {3, 1}, ""},
        {"the line loses its trailing blanks", "ab c  ", {1, 1}, ecDeleteChar, "", "b c", {1, 1},
         "urDeleteForward (1,1) (1,1) \"a\""},
        {"a selection", "ab|cd", {1, 1}, ecDeleteChar, "", "ad", {2, 1},
         "urDeleteForward (2,1) (2,2) \"b\\r\\nc\"", Selecting({2, 1}, {2, 2})},
    });
    // clang-format on
}

// The recorded reason does not follow the direction: ecDeleteLastWord goes backwards but records
// urDeleteForward, while ecDeleteBOL records urDelete. Trailing blanks go here too: deleting "bar"
// from "foo bar" leaves "foo", with the caret still in column 5, one past the line end. In the
// last case the column mode is set beforehand, and the record without a suffix shows that the
// deletion ran in normal mode.
TEST(EditingCommands, WordAndLinePartDeletions) {
    // clang-format off
    RunCases({
        {"the word after the caret", "foo bar", {1, 1}, ecDeleteWord, "", "bar", {1, 1},
         "urDeleteForward (1,1) (1,1) \"foo \""},
        {"at the end of a line up to the first word of the next", "foo|  bar", {4, 1}, ecDeleteWord,
         "", "foobar", {4, 1}, "urDeleteForward (4,1) (4,1) \"\\r\\n  \""},
        {"at the end of the last line nothing", "foo", {4, 1}, ecDeleteWord, "", "foo", {4, 1}, ""},
        {"the word before the caret", "foo bar", {8, 1}, ecDeleteLastWord, "", "foo", {5, 1},
         "urDeleteForward (5,1) (8,1) \"bar\""},
        {"in column 1 back to the end of the line above", "foo|bar", {1, 2}, ecDeleteLastWord, "",
         "foobar", {4, 1}, "urDeleteForward (4,1) (1,2) \"\\r\\n\""},
        {"to the line start", "foo bar", {5, 1}, ecDeleteBOL, "", "bar", {1, 1},
         "urDelete (1,1) (1,1) \"foo \""},
        {"to the line end", "foo bar", {4, 1}, ecDeleteEOL, "", "foo", {4, 1},
         "urDeleteForward (4,1) (4,1) \" bar\""},
        {"the mode is normal for the deletion", "foo bar|baz", {1, 1}, ecDeleteWord, "", "bar|baz",
         {1, 1}, "urDeleteForward (1,1) (1,1) \"foo \"",
         [](TkxCustomEdit& E) { E.SetSelectionMode(smColumn); }},
    });
    // clang-format on
}

TEST(EditingCommands, DeleteLine) {
    // clang-format off
    RunCases({
        {"a line in the middle", "a|bc|d", {2, 2}, ecDeleteLine, "", "a|d", {1, 2},
         "urDeleteForward (1,2) (2,2) \"bc\\r\\n\""},
        {"the last line of several", "a|bc", {3, 2}, ecDeleteLine, "", "a", {1, 1},
         "urDeleteForward (1,2) (3,2) \"bc\\r\\n\""},
        // Redoing joins the line after the deleted one (or, for the last line, the line
        // before it) to the deletion's start; that line keeps its trailing blanks.
        {"the next line keeps its trailing blanks", "a|bc|d  ", {2, 2}, ecDeleteLine, "",
         "a|d  ", {1, 2}, "urDeleteForward (1,2) (2,2) \"bc\\r\\n\""},
        {"the line before the last keeps its trailing blanks", "a  |bc", {1, 2}, ecDeleteLine,
         "", "a  ", {1, 1}, "urDeleteForward (1,2) (1,2) \"bc\\r\\n\""},
        {"the only line is emptied", "abc", {2, 1}, ecDeleteLine, "", "", {1, 1},
         "urDeleteForward (1,1) (2,1) \"abc\""},
        {"a single empty line stays as it is", "", {1, 1}, ecDeleteLine, "", "", {1, 1}, ""},
        {"a selection only collapses", "a|bc|d", {1, 1}, ecDeleteLine, "", "a|d", {1, 2},
         "urDeleteForward (1,2) (2,2) \"bc\\r\\n\"", Selecting({1, 1}, {2, 2})},
    });
    // clang-format on
}

// ---- line breaks ---------------------------------------------------------------------------

TEST(EditingCommands, LineBreaks) {
    // clang-format off
    RunCases({
        {"in an indented line", "    abcd", {7, 1}, ecLineBreak, "", "    ab|    cd", {5, 2},
         "urLineBreak (7,1) (7,1) \"cd\""},
        {"the part before the caret loses its trailing blanks", "ab  cd", {5, 1}, ecLineBreak, "",
         "ab|cd", {1, 2}, "urLineBreak (5,1) (5,1) \"cd\""},
        {"tabs indent as spaces", "\tab", {3, 1}, ecLineBreak, "", "\ta| b", {2, 2},
         "urLineBreak (3,1) (3,1) \"b\""},
        {"at the end the caret waits in the indentation", "    ab", {7, 1}, ecLineBreak, "",
         "    ab|", {5, 2}, "urLineBreak (7,1) (7,1) \"\""},
        {"at the end without kxeoScrollPastEol the indentation is written", "    ab|x", {7, 1},
         ecLineBreak, "", "    ab|    |x", {5, 2}, "urLineBreak (7,1) (7,1) \"\"",
         Without(kxeoScrollPastEol)},
        {"in the indentation the whole line moves down", "    ab", {3, 1}, ecLineBreak, "",
         "|    ab", {3, 2}, "urLineBreak (3,1) (3,1) \"    ab\""},
        {"in column 1", "ab", {1, 1}, ecLineBreak, "", "|ab", {1, 2},
         "urLineBreak (1,1) (1,1) \"ab\""},
        {"on an empty line, indented as the text above", "  x|", {1, 2}, ecLineBreak, "", "  x||",
         {3, 3}, "urLineBreak (1,2) (1,2) \"\""},
        {"without kxeoAutoIndent no indentation", "    abcd", {7, 1}, ecLineBreak, "", "    ab|cd",
         {1, 2}, "urLineBreak (7,1) (7,1) \"cd\"", Without(kxeoAutoIndent)},
        {"a selection first", "abcd", {1, 1}, ecLineBreak, "", "a|d", {1, 2},
         "urDelete (2,1) (4,1) \"bc\"; urLineBreak (2,1) (2,1) \"d\"", Selecting({2, 1}, {4, 1})},
        {"over whole lines that end the text", "ab|cd|ef", {1, 1}, ecLineBreak, "", "ab||", {1, 3},
         "urDelete (1,2) (1,3) \"cd\\r\\nef\" line; urLineBreak (1,2) (1,2) \"\"",
         Selecting({1, 2}, {1, 3}, smLine)},
        {"ecInsertLine keeps the caret", "abcd", {3, 1}, ecInsertLine, "", "ab|cd", {3, 1},
         "urLineBreak (3,1) (3,1) \"cd\""},
        {"ecInsertLine at the end without kxeoScrollPastEol leaves the new line empty", "    ab",
         {7, 1}, ecInsertLine, "", "    ab|", {7, 1}, "urLineBreak (7,1) (7,1) \"\"",
         Without(kxeoScrollPastEol)},
    });
    // clang-format on
}

// ---- tabs and block indents ------------------------------------------------------------------

TEST(EditingCommands, Tabs) {
    // clang-format off
    RunCases({
        {"in column 1 to the first tab stop", "ab", {1, 1}, ecTab, "", "    ab", {5, 1},
         "urInsert (1,1) (5,1) \"\""},
        {"in column 3 to the next tab stop", "abcd", {3, 1}, ecTab, "", "ab  cd", {5, 1},
         "urInsert (3,1) (5,1) \"\""},
        {"to the next word of the line above", "ab (c|x", {1, 2}, ecTab, "", "ab (c|   x", {4, 2},
         "urInsert (1,2) (4,2) \"\""},
        {"a line above too short for the caret column is passed over", "ab (c|a|xy", {2, 3}, ecTab,
         "", "ab (c|a|x  y", {4, 3}, "urInsert (2,3) (4,3) \"\""},
        {"without kxeoSmartTabs to the tab stop", "ab (c|x", {1, 2}, ecTab, "", "ab (c|    x",
         {5, 2}, "urInsert (1,2) (5,2) \"\"", Without(kxeoSmartTabs)},
        {"at the end the blanks vanish and only the caret moves", "ab", {3, 1}, ecTab, "", "ab",
         {5, 1}, ""},
        // The trim also takes blanks the line had; that is a change, and it is recorded.
        {"a line's own trailing blanks go and are recorded", "ab  ", {3, 1}, ecTab, "", "ab",
         {5, 1}, "urInsert (3,1) (5,1) \"\""},
        // The distance to the tab stop is taken at the caret, before the deletion.
        {"over a selection", "abcd", {1, 1}, ecTab, "", "a d", {3, 1},
         "urDelete (2,1) (4,1) \"bc\"; urInsert (2,1) (3,1) \"\"", Selecting({2, 1}, {4, 1})},
        // The blanks vanish with the trim; the line held for them stays, and is recorded.
        {"over whole lines that end the text", "ab|cd|ef", {1, 1}, ecTab, "", "ab|", {3, 2},
         "urDelete (1,2) (1,3) \"cd\\r\\nef\" line; urInsert (1,2) (3,2) \"\"",
         Selecting({1, 2}, {1, 3}, smLine)},
        {"ecShiftTab changes nothing", "ab", {1, 1}, ecShiftTab, "", "ab", {1, 1}, ""},
        {"a tab width of 0 puts in nothing", "ab", {1, 1}, ecTab, "", "ab", {1, 1}, "",
         [](TkxCustomEdit& E) { E.SetTabWidth(0); }},
    });
    // clang-format on
}

// The spaces go in at the line start even for a column block beginning in column 2, and an indent
// record saves no text. An unindent record saves what each line gave up, one entry per line: for "
// a", a line starting with a tab, and "      c" these are two spaces, nothing and four spaces. The
// tab is left alone, and the third line keeps two of its six spaces. The records are in column
// mode whatever the mode of the selection.
TEST(EditingCommands, BlockIndent) {
    // clang-format off
    RunCases({
        {"a selection ending in column 1 leaves its last line out", "a|b|c|d|e", {1, 1},
         ecBlockIndent, "", "a|    b|    c|    d|e", {1, 5}, "urIndent (1,2) (1,5) \"\" column",
         Selecting({1, 2}, {1, 5})},
        {"a column block", "ab|cd|ef", {1, 1}, ecBlockIndent, "", "    ab|    cd|ef", {3, 2},
         "urIndent (2,1) (3,2) \"\" column", Selecting({2, 1}, {3, 2}, smColumn)},
        {"lines", "ab|cd|ef", {1, 1}, ecBlockIndent, "", "ab|    cd|    ef", {2, 3},
         "urIndent (2,2) (2,3) \"\" column", Selecting({2, 2}, {2, 3}, smLine)},
        {"empty lines and trailing blanks", "a  ||b", {1, 1}, ecBlockIndent, "",
         "    a  |    |    b", {2, 3}, "urIndent (1,1) (2,3) \"\" column",
         Selecting({1, 1}, {2, 3})},
        {"without a selection nothing", "ab", {1, 1}, ecBlockIndent, "", "ab", {1, 1}, ""},
        {"unindent takes up to a tab width of leading spaces", "  a|\tb|      c", {1, 1},
         ecBlockUnindent, "", "a|\tb|  c", {2, 3},
         "urUnindent (1,1) (2,3) \"  \\r\\n\\r\\n    \" column", Selecting({1, 1}, {2, 3})},
        {"unindent of lines with nothing to take", "\ta|b", {1, 1}, ecBlockUnindent, "", "\ta|b",
         {2, 2}, "", Selecting({1, 1}, {2, 2})},
    });
    // clang-format on
}

// Covers what RunCases does not look at: where the selection stands after the command, and that
// its mode is put back.
TEST(EditingCommands, BlockIndentSetsTheSelectionAndKeepsTheCaret) {
    TScreen s;
    s.Open("ab|cd|ef");
    Select(s.Edit, Point(2, 1), Point(2, 3), smNormal);
    s.Run(ecBlockIndent);
    // Both ends move by the four spaces put in, from column 2 to column 6, and so still enclose
    // the same characters.
    EXPECT_EQ(s.Edit.SelectionStart(), Point(6, 1));
    EXPECT_EQ(s.Edit.SelectionEnd(), Point(6, 3));
    // The caret was at the active end before the command and stays in its column, so after an
    // indent it no longer coincides with the end of the selection.
    EXPECT_EQ(s.Edit.CaretPoint(), Point(2, 3)) << "not shifted";
    EXPECT_EQ(s.Edit.GetSelectionMode(), smNormal);
    s.Run(ecBlockUnindent);
    EXPECT_EQ(LinesOf(s.Edit), "ab|cd|ef");
    EXPECT_EQ(s.Edit.SelectionStart(), Point(2, 1));
    EXPECT_EQ(s.Edit.SelectionEnd(), Point(2, 3));
    // The mode field comes back also when the command raises.
    s.Edit.SetSelectionMode(smLine);
    s.Edit.OnChange = TNotifyEvent::FromFunction([](TObject*) { throw std::runtime_error("x"); });
    // The handler raises while the command is at work, and block indents are recorded in column
    // mode, so smLine has to be restored on the way out.
    EXPECT_THROW(s.Run(ecBlockIndent), std::runtime_error);
    EXPECT_EQ(s.Edit.GetSelectionMode(), smLine);
    // The handler is still attached, so this raises as well. ecDeleteWord works in normal mode,
    // another value that must not be left behind.
    EXPECT_THROW(s.Run(ecDeleteWord), std::runtime_error);
    EXPECT_EQ(s.Edit.GetSelectionMode(), smLine);
}

// Each end of the selection keeps its place in its own line's text, by the command and by
// its redo alike; what is typed next replaces exactly what was selected.
TEST(EditingCommands, BlockUnindentMovesEachEndByWhatItsOwnLineGaveUp) {
    // Each end moves left by the spaces its own line lost, but not beyond column 1. For "    ab|
    // cd" selected from (3,1) to (7,2) both lines lose four: 3 - 4 stops at column 1, and 7 - 4
    // gives column 3. Typing # then replaces all of "ab|cd".
    struct {
        const char* Name;
        const char* Lines;
        TPoint Anchor, Active;
        TSelectionMode Mode;
        const char* After;
        // Start is the earlier end whichever way the block was made. A selection made upwards from
        // (7,2) to (2,1) therefore expects (2,1) as its start and (3,2) as its end.
        TPoint Start, End;
        const char* Typed; // after typing # over the selection
    } cases[] = {
        {"only the first line indented",
         "    abc|xyz",
         {5, 1},
         {3, 2},
         smNormal,
         "abc|xyz",
         {1, 1},
         {3, 2},
         "#z"},
        {"only the last line indented",
         "abc|  xyz",
         {2, 1},
         {5, 2},
         smNormal,
         "abc|xyz",
         {2, 1},
         {3, 2},
         "a#z"},
        {"lines indented differently",
         "  ab|    cd|   ef",
         {3, 1},
         {5, 3},
         smNormal,
         "ab|cd|ef",
         {1, 1},
         {2, 3},
         "#f"},
        {"an end inside the spaces taken",
         "    ab|    cd",
         {3, 1},
         {7, 2},
         smNormal,
         "ab|cd",
         {1, 1},
         {3, 2},
         "#"},
        {"an end in column 1 of the line after",
         "  ab|cd",
         {3, 1},
         {1, 2},
         smNormal,
         "ab|cd",
         {1, 1},
         {1, 2},
         "#cd"},
        {"a block made upwards",
         "abc|    xyz",
         {7, 2},
         {2, 1},
         smNormal,
         "abc|xyz",
         {2, 1},
         {3, 2},
         "a#z"},
    };
    // The steps build on each other in one editor: unindent, undo, redo, then typing over what the
    // redo selected.
    for (const auto& c : cases) {
        TScreen s;
        s.Open(c.Lines);
        Select(s.Edit, c.Anchor, c.Active, c.Mode);
        s.Run(ecBlockUnindent);
        EXPECT_EQ(LinesOf(s.Edit), c.After) << c.Name;
        EXPECT_EQ(s.Edit.SelectionStart(), c.Start) << c.Name;
        EXPECT_EQ(s.Edit.SelectionEnd(), c.End) << c.Name;
        // A single Undo has to bring back the spaces of all the lines, because the command pushes
        // one record for the whole block.
        s.Edit.Undo();
        EXPECT_EQ(LinesOf(s.Edit), c.Lines) << c.Name << ": undone";
        s.Edit.Redo();
        EXPECT_EQ(LinesOf(s.Edit), c.After) << c.Name << ": redone";
        // Undoing has put the spaces back, so the redo must work out the ends afresh for the lines
        // without them.
        EXPECT_EQ(s.Edit.SelectionStart(), c.Start) << c.Name << ": redone";
        EXPECT_EQ(s.Edit.SelectionEnd(), c.End) << c.Name << ": redone";
        // Typing over the selection shows that the reported ends are the ones the editor really
        // uses. With "  ab|    cd|   ef" the selection runs from (1,1) to (2,3) after the
        // unindent, so only the "f" is left behind the #.
        s.Run(ecChar, "#");
        EXPECT_EQ(LinesOf(s.Edit), c.Typed) << c.Name << ": typed over";
    }
}

// ---- modes, read-only, clearing -----------------------------------------------------------------

TEST(EditingCommands, ModesSwitchAlsoWhenReadOnly) {
    // Insert mode is on at the start. Each command is expected to turn the mode to the opposite of
    // what it was, so a command ignored because of read-only fails its check.
    TScreen s;
    s.Open("ab");
    s.Edit.SetReadOnly(true);
    s.Run(ecToggleMode);
    EXPECT_FALSE(s.Edit.GetInsertMode());
    s.Run(ecInsertMode);
    EXPECT_TRUE(s.Edit.GetInsertMode());
    s.Run(ecOverwriteMode);
    EXPECT_FALSE(s.Edit.GetInsertMode());
}

TEST(EditingCommands, ReadOnlyChangesNothing) {
    // The commands that change the text or the history. A new editing command belongs in this list
    // too, so that the read-only rule is tested for it.
    const TkxEditorCommand commands[] = {
        ecChar,      ecImeStr,      ecDeleteLastChar, ecDeleteChar, ecDeleteWord, ecDeleteLastWord,
        ecDeleteBOL, ecDeleteEOL,   ecDeleteLine,     ecClearAll,   ecLineBreak,  ecInsertLine,
        ecTab,       ecBlockIndent, ecBlockUnindent,  ecUndo,       ecRedo};
    // The editor is built anew for each command, and read-only is switched on last, since the line
    // break that prepares the history needs a writable text.
    for (TkxEditorCommand command : commands) {
        SCOPED_TRACE(CommandToText(command));
        TScreen s;
        s.Open("    foo bar|  baz");
        // Breaking a line and undoing it leaves an empty undo list and one record to redo. Without
        // that record ecRedo would have nothing to do and would pass whether or not it respected
        // read-only.
        s.Run(ecLineBreak);
        s.Run(ecUndo);
        std::string text = s.Edit.GetText();
        // A selection over both lines gives the deletions and the block commands something to work
        // on, so an unchanged text means that they were refused.
        Select(s.Edit, Point(2, 1), Point(3, 2), smNormal);
        s.Edit.SetReadOnly(true);
        // The "x" goes to each command, but matters for ecChar and ecImeStr, which would put it in
        // place of the selection.
        s.Run(command, "x");
        EXPECT_EQ(s.Edit.GetText(), text);
        // Checked besides the text, since a command could leave the text alone and still push a
        // record or use up the one waiting to be redone.
        EXPECT_EQ(s.Edit.UndoList()->Count(), 0);
        EXPECT_EQ(s.Edit.RedoList()->Count(), 1);
    }
}

TEST(EditingCommands, ClearAllKeepsTheHistoryAndTheMarks) {
    // Clearing the text pushes no record of its own and drops none: the one left by typing "x" is
    // still the sole record afterwards.
    TScreen s;
    s.Open("ab|cd");
    s.Edit.SetCaretPoint(Point(3, 2));
    s.Run(ecChar, "x");
    // Typing has set the flag. It is cleared here so that the check below shows that clearing the
    // text does not set it.
    s.Edit.SetModified(false);
    auto* mark = new TMark(&s.Edit);
    mark->SetLine(2);
    s.Edit.Marks()->Add(mark);
    s.Run(ecClearAll);
    EXPECT_EQ(LinesOf(s.Edit), "");
    EXPECT_EQ(s.Edit.CaretPoint(), Point(1, 1));
    EXPECT_FALSE(s.Edit.GetModified());
    EXPECT_EQ(s.Edit.UndoList()->Count(), 1);
    EXPECT_EQ(mark->Line(), 2);
    EXPECT_TRUE(s.Raster->MatchesFreshPaint());
    // The record no longer fits the text: undoing it limits its positions and raises nothing.
    EXPECT_NO_THROW(s.Edit.Undo());
    EXPECT_NO_THROW(s.Edit.Redo());
    // What exactly the text holds by now is left open; the rule tested is that the editor is never
    // left without a line.
    EXPECT_GE(s.Edit.LineCount(), 1);
}

// ---- marks
// ---------------------------------------------------------------------------------------

TEST(EditingCommands, MarksFollowTheLines) {
    struct {
        const char* Name;
        const char* Text;
        TPoint Caret;
        TkxEditorCommand Command;
        std::vector<int> Want; // the lines of marks on lines 1, 2 and 3
    } cases[] = {
        {"a line break moves the marks from the caret's new line down",
         "a|bc|d",
         {2, 2},
         ecLineBreak,
         {1, 2, 4}},
        {"ecInsertLine those from the caret line", "a|bc|d", {2, 2}, ecInsertLine, {1, 3, 4}},
        {"joining with the line above moves the joined line's mark up",
         "a|b|c",
         {1, 2},
         ecDeleteLastChar,
         {1, 1, 2}},
        {"joining the next line moves the marks below it",
         "a|b|c",
         {2, 1},
         ecDeleteChar,
         {1, 1, 2}},
        {"a deleted first line takes its mark to line 0", "a|b|c", {1, 1}, ecDeleteLine, {0, 1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TScreen s;
        s.Open(c.Text);
        // The pointers are read again after the command, so a command that removes a line may move
        // that line's mark but must not destroy it.
        std::vector<TMark*> marks = MarkEveryLine(s.Edit, 3);
        s.Edit.SetCaretPoint(c.Caret);
        s.Run(c.Command);
        std::vector<int> lines;
        for (TMark* m : marks)
            lines.push_back(m->Line());
        EXPECT_EQ(lines, c.Want);
    }
}

// ---- double-byte characters --------------------------------------------------------------------

TEST(EditingCommands, DoubleByteCharactersStayWhole) {
    // In code page 932 the byte 0x82 leads a two-byte character, so 0x82 0xA0 is one character
    // taking two columns: behind "a" and this character the caret is in column 4. Overwriting its
    // first byte turns the second into a space, and the record saves both. The texts go on with z
    // because a hex escape would swallow a following letter from a to f. Code page 1252 is set
    // again at the end for the tests that run afterwards.
    SetACP(932);
    // clang-format off
    RunCases({
        {"Backspace takes both bytes", "a\x82\xA0z", {4, 1}, ecDeleteLastChar, "", "az", {2, 1},
         "urDelete (2,1) (2,1) \"\\x82\\xA0\""},
        {"Del takes both bytes", "a\x82\xA0z", {2, 1}, ecDeleteChar, "", "az", {2, 1},
         "urDeleteForward (2,1) (2,1) \"\\x82\\xA0\""},
        {"overwriting the first byte blanks the second", "a\x82\xA0z", {2, 1}, ecChar, "x", "ax z",
         {3, 1}, "urInsert (2,1) (4,1) \"\\x82\\xA0\"", Overwriting()},
        {"a string ending inside a character keeps its first byte", "ab\x82\xA0z", {2, 1}, ecImeStr,
         "xy", "axy\x82\xA0z", {4, 1}, "urInsert (2,1) (4,1) \"b\"", Overwriting()},
    });
    // clang-format on
    SetACP(1252);
}

// ---- the caret below the text ------------------------------------------------------------------

// Lines deleted from under the caret leave it below the last line; what is typed or written
// there goes to the last line.
TEST(EditingCommands, TheCaretBelowTheLastLineIsBroughtBack) {
    TScreen s;
    s.Open("ab|cd|ef|gh");
    s.Edit.SetCaretPoint(Point(3, 4));
    s.Edit.Lines()->Delete(3);
    s.Edit.Lines()->Delete(2);
    EXPECT_NO_THROW(s.Edit.SetSelText("x\r\ny"));
    EXPECT_EQ(LinesOf(s.Edit), "ab|cdx|y");
    EXPECT_EQ(s.Edit.CaretPoint(), Point(2, 3));
    // The record starts at the corrected position (3,2), not at (3,4) where the caret stood; only
    // so does it match the text that the undo has to take out.
    EXPECT_EQ(Records(*s.Edit.UndoList()), "urInsert (3,2) (2,3) \"\"");
    s.Edit.Undo();
    EXPECT_EQ(LinesOf(s.Edit), "ab|cd");

    // The same with a typed character: the caret's line goes, and "z" lands in column 1 of the one
    // line left.
    s.Edit.SetCaretPoint(Point(1, 2));
    s.Edit.Lines()->Delete(1);
    s.Run(ecChar, "z");
    EXPECT_EQ(LinesOf(s.Edit), "zab");
    EXPECT_TRUE(s.Raster->MatchesFreshPaint());
}

// Backspace and Del that delete a selection leave the processor at once: no OnCommandDone.
TEST(EditingCommands, ADeletedSelectionEndsTheCommandWithoutCommandDone) {
    // A line break over a selection is the contrast: it deletes the selection too, but goes on to
    // break the line and so reaches the notification.
    struct {
        TkxEditorCommand Command;
        bool Selection;
        int Done;
    } cases[] = {{ecDeleteLastChar, true, 0},
                 {ecDeleteChar, true, 0},
                 {ecDeleteLastChar, false, 1},
                 {ecDeleteChar, false, 1},
                 {ecLineBreak, true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(CommandToText(c.Command) + (c.Selection ? " over a selection" : ""));
        TScreen s;
        s.Open("abcd");
        // Column 3 leaves a character on either side, so Backspace and Del both have something to
        // take when there is no selection.
        s.Edit.SetCaretPoint(Point(3, 1));
        if (c.Selection)
            Select(s.Edit, Point(2, 1), Point(4, 1), smNormal);
        int done = 0;
        s.Edit.OnCommandDone = TNotifyEvent::FromFunction([&](TObject*) { ++done; });
        s.Run(c.Command);
        EXPECT_EQ(done, c.Done);
        // Makes sure that the command did its work; otherwise a count of 0 could also come from a
        // command that did nothing.
        EXPECT_NE(LinesOf(s.Edit), "abcd");
    }
}

// A line break in place of whole lines that end the text gets an empty last line of its own;
// undoing the line break alone leaves that line, and redoing everything from the opened text
// must make it again, also when a later step works on it.
TEST(EditingCommands, RedoKeepsTheLineHeldForALineBreakUndoneAlone) {
    // Runs twice: once with the held line left as it is, once with a further step that needs that
    // line to exist when it is redone.
    for (bool later : {false, true}) {
        SCOPED_TRACE(later ? "a Backspace on the held line after" : "nothing after");
        TScreen s;
        s.Open("one|two|three");
        std::string opened = s.Edit.GetText();
        Select(s.Edit, Point(2, 2), Point(1, 3), smLine);
        s.Run(ecLineBreak);
        // The deletion and the line break are separate steps, so one Undo takes back the break and
        // leaves the deletion, with the held empty line behind "one".
        s.Edit.Undo();
        EXPECT_EQ(Shown(s.Edit.GetText()), "one\\r\\n\\r\\n");
        if (later) {
            Select(s.Edit, Point(1, 2), Point(1, 2), smLine);
            s.Run(ecDeleteLastChar);
        }
        // Noted after the optional Backspace, so each run has its own text to come back to.
        std::string edited = s.Edit.GetText();
        // The line break undone earlier is not counted here. The same number of Redo calls
        // therefore stops before it: with nothing done after, one step is undone and one redone,
        // which must end at the deletion with its held line.
        int steps = s.UndoAll();
        EXPECT_EQ(Shown(s.Edit.GetText()), Shown(opened)) << "undone";
        for (int i = 0; i < steps; ++i)
            s.Edit.Redo();
        EXPECT_EQ(Shown(s.Edit.GetText()), Shown(edited)) << "redone";
        EXPECT_TRUE(s.Raster->MatchesFreshPaint()) << "redone";
    }
}
