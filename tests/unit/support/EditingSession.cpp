#include "support/EditingSession.h"

#include <algorithm>
#include <exception>
#include <memory>

#include "editor/kxKeyCmds.h"
#include "highlighters/UnrealScriptParser2.h"
#include "platform/Clipbrd.h"
#include "platform/CodePage.h"
#include "platform/SysUtils.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/headless/HeadlessPrinter.h"
#include "support/MarkModel.h"
#include "support/StepChanges.h"
#include "support/WindowRaster.h"

namespace {

// The commands a session draws from, by family.
const TkxEditorCommand EditingCommands[] = {
    ecDeleteLastChar, ecDeleteChar, ecDeleteWord,    ecDeleteLastWord,
    ecDeleteBOL,      ecDeleteEOL,  ecDeleteLine,    ecLineBreak,
    ecInsertLine,     ecTab,        ecShiftTab,      ecBlockIndent,
    ecBlockUnindent,  ecInsertMode, ecOverwriteMode, ecToggleMode,
};
// Characters typed: code, strings, comments and brackets, so that highlighting changes.
const char TypedChars[] = "abcxyz019 _;.=(){}[]\"'/*";
const TkxEditorCommand ClipboardCommands[] = {ecCut, ecCopy, ecPaste};
const TkxEditorOption ToggledOptions[] = {kxeoAutoIndent, kxeoScrollPastEol, kxeoSmartTabs,
                                          kxeoNoSelection};
const char* const LineBreaks[] = {"\r\n", "\n", "\r"};
// What Replace All searches for: pieces of the start texts and of typed text.
const char* const SearchedTexts[] = {"a", "i", "int", "Count", " ", "  ",
                                     "e", "(", "\"",  "/*",    "x"};
// The flags a Replace All may have besides srfReplaceAll (srfPrompt without a handler
// replaces every match one by one).
const TkxSearchFlag ReplaceAllFlags[] = {srfMatchCase,  srfWholeWord,     srfBackward,
                                         srfEntireText, srfSelectionOnly, srfPrompt};

// The window of a session, in text cells.
constexpr int WindowColumns = 30;
constexpr int WindowLines = 8;

// Pieces of the start texts; some end in blanks, some start with tabs.
const char* const SourceLines[] = {
    "class Spawner extends Actor;",
    "",
    "var int Count;   ",
    "\tlocal int i;\t",
    "    S = \"a string\" $ i;",
    "/* a comment",
    "   that ends here */ x = 1;",
    "function Tick(float Delta) { Super.Tick(Delta); }",
    "\t\tif (a[i] == b) {",
    "  ",
    "// a line comment \t",
    "defaultproperties",
    "{",
    "}",
};

std::string Escaped(const std::string& S) {
    std::string r;
    for (char c : S) {
        auto u = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"')
            r += std::string("\\") + c;
        else if (c == '\r')
            r += "\\r";
        else if (c == '\n')
            r += "\\n";
        else if (c == '\t')
            r += "\\t";
        else if (u < 32 || u >= 127)
            r += Format("\\x%02X", u);
        else
            r += c;
    }
    return r;
}

std::string PointText(TPoint P) {
    return Format("(%d,%d)", P.X, P.Y);
}

const char* ModeName(TSelectionMode M) {
    return M == smNormal ? "normal" : M == smColumn ? "column" : "line";
}

const char* OptionName(TkxEditorOption O) {
    switch (O) {
    case kxeoAutoIndent:
        return "kxeoAutoIndent";
    case kxeoScrollPastEol:
        return "kxeoScrollPastEol";
    case kxeoSmartTabs:
        return "kxeoSmartTabs";
    case kxeoNoSelection:
        return "kxeoNoSelection";
    default:
        return "another option";
    }
}

// Draws the parts of steps: a session from a seed uses a random engine, one from fuzz input
// its bytes.
class TDraw {
public:
    virtual ~TDraw() = default;
    // A number in 0 .. N - 1.
    virtual int Below(int N) = 0;
    virtual bool Exhausted() const { return false; }
};

class TRandomDraw : public TDraw {
public:
    explicit TRandomDraw(uint32_t Seed) : FRng(Seed) {}
    int Below(int N) override { return int(FRng() % uint32_t(N)); }
    std::mt19937& Rng() { return FRng; }

private:
    std::mt19937 FRng;
};

class TByteDraw : public TDraw {
public:
    TByteDraw(const uint8_t* Data, size_t Size) : FData(Data), FSize(Size) {}
    int Below(int N) override {
        if (FPos >= FSize)
            return 0;
        return FData[FPos++] % N;
    }
    bool Exhausted() const override { return FPos >= FSize; }

private:
    const uint8_t* FData;
    size_t FSize;
    size_t FPos = 0;
};

template <typename T, size_t N> const T& Pick(TDraw& D, const T (&Items)[N]) {
    return Items[D.Below(int(N))];
}

TPoint RandomPoint(TDraw& D, int Lines, int Columns) {
    // One draw after the other: the order of a call's arguments is the compiler's.
    int column = 1 + D.Below(Columns + 6);
    int line = 1 + D.Below(Lines + 2);
    return Point(column, line);
}

std::string RandomText(TDraw& D, int MaxLength) {
    std::string s;
    int n = 1 + D.Below(MaxLength);
    for (int i = 0; i < n; ++i)
        s += TypedChars[D.Below(int(sizeof TypedChars - 1))];
    return s;
}

// Up to three pieces of text joined by line breaks of every kind; a piece may be empty, and
// now and then holds a tab, as text from other programs does.
std::string RandomLines(TDraw& D) {
    std::string text;
    int segments = D.Below(3);
    for (int i = 0; i <= segments; ++i) {
        if (i > 0)
            text += Pick(D, LineBreaks);
        if (D.Below(3) > 0)
            text += RandomText(D, 6);
        if (D.Below(6) == 0)
            text.insert(size_t(D.Below(int(text.size()) + 1)), 1, '\t');
    }
    return text;
}

TEditStep RandomStep(TDraw& D, int Lines, int Columns) {
    TEditStep step;
    int r = D.Below(100);
    if (r < 26) {
        step.Command = ecChar;
        step.Char = TypedChars[D.Below(int(sizeof TypedChars - 1))];
    } else if (r < 29) {
        // A composed string: a few characters, or lines (with tabs) as some input methods
        // commit them.
        step.Command = ecImeStr;
        step.Text = D.Below(3) == 0 ? RandomLines(D) : RandomText(D, 3);
    } else if (r < 45) {
        step.Command = Pick(D, EditingCommands);
    } else if (r < 59) {
        step.Command = Pick(D, NavigationCommands);
        step.A = RandomPoint(D, Lines, Columns);
    } else if (r < 63) {
        step.Kind = TEditStep::esCaret;
        step.A = RandomPoint(D, Lines, Columns);
    } else if (r < 69) {
        step.Kind = TEditStep::esSelect;
        step.A = RandomPoint(D, Lines, Columns);
        step.B = RandomPoint(D, Lines, Columns);
        step.Mode = TSelectionMode(D.Below(3));
        // Often whole lines down to the last, which has no line break of its own.
        if (step.Mode == smLine && D.Below(2) == 0)
            step.B.Y = 1 << 20;
    } else if (r < 73) {
        step.Kind = TEditStep::esSelText;
        step.Text = RandomLines(D);
    } else if (r < 75) {
        step.Kind = TEditStep::esOption;
        step.Option = Pick(D, ToggledOptions);
    } else if (r < 78) {
        // Setting, moving or taking off a bookmark at the caret, or jumping to one.
        int n = D.Below(10);
        step.Command = TkxEditorCommand(D.Below(2) == 0 ? ecSetMarker0 + n : ecGotoMarker0 + n);
    } else if (r < 83) {
        step.Command = Pick(D, ClipboardCommands);
    } else if (r < 85) {
        // What another program, or another editor of ours, copied.
        step.Kind = TEditStep::esClipboard;
        step.Plain = D.Below(2) == 0;
        step.Mode = TSelectionMode(D.Below(3));
        step.Text = RandomLines(D);
    } else if (r < 89) {
        step.Kind = TEditStep::esDrag;
        step.Ctrl = D.Below(3) == 0;
        step.A = RandomPoint(D, Lines, Columns);
        // On a whole cell of the window's text area, or now and then past its right or
        // bottom edge, where nothing takes the drop.
        int column = D.Below(WindowColumns + 2);
        int line = D.Below(WindowLines + 1);
        step.B = Point(column < WindowColumns ? column : WindowColumns + 8,
                       line < WindowLines ? line : WindowLines + 4);
    } else if (r < 91) {
        step.Kind = TEditStep::esReplaceAll;
        step.Text = D.Below(3) == 0 ? RandomText(D, 2) : Pick(D, SearchedTexts);
        step.By = D.Below(4) == 0 ? std::string() : RandomText(D, 4);
        for (TkxSearchFlag flag : ReplaceAllFlags)
            if (D.Below(3) == 0)
                step.Flags.Include(flag);
    } else if (r < 95) {
        step.Command = ecUndo;
    } else if (r < 96) {
        step.Kind = TEditStep::esPrint;
        step.Plain = D.Below(2) == 0;
    } else {
        step.Command = ecRedo;
    }
    return step;
}

int LineCountOf(const std::string& Text) {
    return int(std::count(Text.begin(), Text.end(), '\n')) + 1;
}

int WidestLineOf(const std::string& Text) {
    int widest = 0, width = 0;
    for (char c : Text) {
        width = c == '\n' ? 0 : width + 1;
        widest = std::max(widest, width);
    }
    return widest;
}

// The first line where two texts differ, both versions shown.
std::string Difference(const std::string& Want, const std::string& Got) {
    size_t at = 0;
    while (at < Want.size() && at < Got.size() && Want[at] == Got[at])
        ++at;
    size_t from = Want.rfind('\n', at == 0 ? 0 : at - 1);
    from = from == std::string::npos ? 0 : from + 1;
    int line = int(std::count(Want.begin(), Want.begin() + long(from), '\n')) + 1;
    auto excerpt = [&](const std::string& S) {
        return "\"" + Escaped(S.substr(std::min(from, S.size()), 80)) + "\"";
    };
    return Format("first difference on line %d:\n  want %s\n  got  %s", line, excerpt(Want).c_str(),
                  excerpt(Got).c_str());
}

// The editor of a session, in a window of 30 columns and 8 lines with the highlighter.
class TPlayer {
public:
    explicit TPlayer(const TEditSession& Session) : FSession(Session) {
        // Every session starts from an empty clipboard, no key held and no error shown.
        FBackend.SystemClipboard.Reset();
        FBackend.KeysDown.clear();
        FBackend.ErrorBoxes.clear();
        SetACP(Session.CodePage);
        FEdit.SetTabWidth(Session.TabWidth);
        FEdit.SetOptions(Session.Options);
        FEdit.SetInsertMode(Session.InsertMode);
        FEdit.SetMaxUndo(1 << 20);
        FEdit.SetText(Session.Text);
        FEdit.SetHighLighter(&FParser);
        FEdit.SetBounds(0, 0, FEdit.TextOrigin() + WindowColumns * FEdit.CellWidth() + 20,
                        WindowLines * FEdit.LineHeight() + 7);
        FEdit.HandleNeeded();
        FWindow = THeadlessBackend::WindowOf(&FEdit);
        FWindow->Focus(true);
        FEdit.SetModified(false);
        FOriginal = FEdit.GetText();
        FRaster = std::make_unique<TWindowRaster>(*FWindow);
        PlaceMarks();
        FMarks = std::make_unique<TMarkModel>(FEdit);
    }
    ~TPlayer() {
        FBackend.KeysDown.clear();
        SetACP(1252);
    }

    std::string Play(bool EveryStep) {
        for (size_t i = 0; i < FSession.Steps.size(); ++i) {
            const TEditStep& step = FSession.Steps[i];
            std::string failure = Run(step);
            if (failure.empty() && EveryStep)
                failure = CheckState();
            if (!failure.empty())
                return Format("step %zu (%s): ", i + 1, step.Describe().c_str()) + failure;
        }
        std::string failure = CheckState();
        if (failure.empty())
            failure = CheckHistory();
        return failure;
    }

private:
    // Bookmarks spread over the text, and marks that are no bookmarks on its first and last
    // lines.
    void PlaceMarks() {
        int lines = FEdit.LineCount();
        for (int n = 0; n < 5; ++n)
            FEdit.PlaceBookmark(n, 1 + 2 * n, 1 + (n * 7 + n * n) % lines);
        for (int line : {1, lines}) {
            auto* mark = new TMark(&FEdit);
            mark->SetBookmarkNumber(-1);
            mark->SetImageIndex(line % 10);
            mark->SetColumn(1);
            mark->SetLine(line);
            mark->SetInternalImage(true);
            mark->SetVisible(true);
            FEdit.Marks()->Add(mark);
        }
    }

    std::string Run(const TEditStep& Step) {
        try {
            int undoBefore = FEdit.UndoList()->Count();
            bool history = Step.Kind == TEditStep::esCommand &&
                           (Step.Command == ecUndo || Step.Command == ecRedo);
            if (Step.Kind == TEditStep::esPrint)
                return PrintText(Step);
            ::testing::AssertionResult marks = ApplyWatched(Step);
            if (!marks)
                return std::string("the marks did not follow their lines: ") + marks.message();
            // The window's entry points show what they catch in the error box.
            if (!FBackend.ErrorBoxes.empty()) {
                std::string shown = FBackend.ErrorBoxes.front();
                FBackend.ErrorBoxes.clear();
                return "the error box showed \"" + shown + "\"";
            }
            // A new change leaves nothing to redo: a record made for the text before it
            // would land at positions that now hold other text.
            if (!history && FEdit.UndoList()->Count() > undoBefore && FEdit.CanRedo())
                return Format("a new change left %d records to redo", FEdit.RedoList()->Count());
        } catch (const std::exception& E) {
            return std::string("raised ") + E.what();
        }
        return "";
    }

    static bool IsMarkerCommand(TkxEditorCommand Command, TkxEditorCommand First) {
        return Command >= First && Command <= First + 9;
    }

    // The step, with the mark model told first what it will do to the lines.
    ::testing::AssertionResult ApplyWatched(const TEditStep& Step) {
        if (Step.Kind == TEditStep::esCommand && IsMarkerCommand(Step.Command, ecSetMarker0))
            return FMarks->SetBookmarkKey(Step.Command - ecSetMarker0);
        if (Step.Kind == TEditStep::esCommand && IsMarkerCommand(Step.Command, ecGotoMarker0))
            return FMarks->GotoBookmarkKey(Step.Command - ecGotoMarker0);
        if (Step.Kind == TEditStep::esDrag)
            return DragSelection(Step);
        std::vector<TLineChange> changes;
        if (Step.Kind == TEditStep::esCommand)
            changes = CommandChanges(FEdit, Step.Command, Step.Char, Step.Text.c_str());
        else if (Step.Kind == TEditStep::esSelText)
            changes =
                ReplacementChanges(FEdit, FEdit.SelectionActive().Y, smNormal, Step.Text.c_str());
        else if (Step.Kind == TEditStep::esReplaceAll)
            // A replacement without line breaks changes lines in place, any of them.
            changes = {{TLineChange::lcChanged, 1, FEdit.LineCount()}};
        return FMarks->Edit(Step.Describe(), changes, [&] { Apply(Step); });
    }

    void Apply(const TEditStep& Step) {
        switch (Step.Kind) {
        case TEditStep::esCommand: {
            TPoint target = Step.A;
            void* data = nullptr;
            if (Step.Command == ecImeStr)
                data = const_cast<char*>(Step.Text.c_str());
            else if (Step.Command == ecGotoXY || Step.Command == ecSelGotoXY)
                data = &target;
            FEdit.ProcessCommand(Step.Command, Step.Char, data);
            break;
        }
        case TEditStep::esCaret:
            FEdit.SetCaretPoint(Step.A);
            break;
        case TEditStep::esSelect:
            FEdit.SetSelectionMode(Step.Mode);
            FEdit.SetCaretPoint(Step.B);
            FEdit.SetSelectionStart(Step.A);
            FEdit.SetSelectionEnd(Step.B);
            break;
        case TEditStep::esSelText:
            FEdit.SetSelText(Step.Text);
            break;
        case TEditStep::esOption: {
            TkxEditorOptions options = FEdit.GetOptions();
            if (options.Contains(Step.Option))
                options.Exclude(Step.Option);
            else
                options.Include(Step.Option);
            FEdit.SetOptions(options);
            break;
        }
        case TEditStep::esClipboard:
            OfferOnClipboard(Step);
            break;
        case TEditStep::esReplaceAll:
            FEdit.SearchReplace(Step.Text, Step.By, Step.Flags + TkxSearchFlags{srfReplaceAll});
            break;
        case TEditStep::esDrag:
        case TEditStep::esPrint:
            // Played by DragSelection and PrintText.
            break;
        }
    }

    void OfferOnClipboard(const TEditStep& Step) {
        THeadlessClipboard& clipboard = FBackend.SystemClipboard;
        clipboard.Open();
        clipboard.Empty();
        clipboard.SetData(CF_TEXT, Step.Text + '\0');
        if (!Step.Plain)
            clipboard.SetData(RegisterClipboardFormat("kxEdit Control Block Type"),
                              char(Step.Mode) + Step.Text + '\0');
        clipboard.Close();
    }

    // The pixel of a text cell (column, line) in the window as it is now: the left half of
    // the cell, so that a press there gives that column.
    TPoint PixelOf(TPoint Cell) const {
        return Point((Cell.X - 1) * FEdit.CellWidth() + FEdit.TextOrigin() + 1,
                     (Cell.Y - FEdit.TopLine()) * FEdit.LineHeight() + 2);
    }

    // A press inside the selection (brought into view first), a move past the drag distance,
    // then to the drop cell, and the release there, with Ctrl held for a copy. Without a
    // selection, the caret's is extended to the step's point first. The drop's changes are
    // known once the pointer is over the drop point, where the caret then shows it.
    ::testing::AssertionResult DragSelection(const TEditStep& Step) {
        if (!FEdit.HasSelection()) {
            FEdit.SetSelectionEnd(Step.A);
            FEdit.SetCaretPoint(Step.A);
        }
        if (!FEdit.HasSelection())
            return ::testing::AssertionSuccess();
        TPoint s = FEdit.SelectionStart();
        TPoint e = FEdit.SelectionEnd();
        TPoint press = FEdit.GetSelectionMode() == smColumn ? Point(std::min(s.X, e.X), s.Y) : s;
        if (FEdit.GetSelectionMode() == smLine)
            press.X = 1;
        if (press.Y < FEdit.TopLine() || press.Y >= FEdit.TopLine() + FEdit.VisibleLineCount())
            FEdit.SetTopLine(press.Y);
        if (press.X < FEdit.LeftColumn() ||
            press.X >= FEdit.LeftColumn() + FEdit.VisibleColumnCount())
            FEdit.SetLeftColumn(press.X);
        TPoint at = PixelOf(press);
        int d = FWindow->DragDistance;
        TPoint drop;
        if (Step.Ctrl)
            FBackend.KeysDown = {VK_CONTROL};
        ::testing::AssertionResult marks = ::testing::AssertionSuccess();
        TryFinally(
            [&] {
                // A press that does not start a drag is a click. (With the button down
                // outside the text area the selecting loop would wait for a release that
                // only the message loop of a desktop delivers.)
                marks = FMarks->Edit("press and drag", {}, [&] {
                    FWindow->MouseDown(mbLeft, at.X, at.Y);
                    if (FEdit.EditState().Contains(esDragPending)) {
                        FWindow->MouseMove(at.X + d, at.Y);
                        FWindow->MouseMove(at.X + 2 * d, at.Y);
                    }
                    if (!FEdit.Dragging()) {
                        FWindow->MouseUp(mbLeft, at.X, at.Y);
                        return;
                    }
                    drop =
                        PixelOf(Point(FEdit.LeftColumn() + Step.B.X, FEdit.TopLine() + Step.B.Y));
                    // The caret keeps itself in view where it marks the drop point, so the
                    // view may scroll under the pointer: the pointer stays until the point
                    // under it stays too, as it is for the release.
                    TPoint shown;
                    for (int i = 0; i < 10 && (i == 0 || FEdit.CaretPoint() != shown); ++i) {
                        shown = FEdit.CaretPoint();
                        FWindow->MouseMove(drop.X, drop.Y);
                    }
                });
                if (!marks || !FEdit.Dragging())
                    return;
                // Past the window's edge nothing takes the drop.
                bool inside = drop.X < FEdit.ClientWidth() && drop.Y < FEdit.ClientHeight();
                std::vector<TLineChange> changes;
                if (inside)
                    changes = DropChanges(FEdit, FEdit.CaretPoint(), Step.Ctrl);
                marks = FMarks->Edit(Step.Describe(), changes,
                                     [&] { FWindow->MouseUp(mbLeft, drop.X, drop.Y); });
            },
            [&] { FBackend.KeysDown.clear(); });
        return marks;
    }

    // Prints the text on a narrow page, where many lines run past the right margin: what is
    // drawn, joined, is each line up to the column that margin cuts, with highlighting too.
    std::string PrintText(const TEditStep& Step) {
        THeadlessPrinter printer;
        printer.Paper = {120, 300, 0, 0, 72, 72};
        TkxPrintOptions options{};
        options.WithHighlighting = !Step.Plain;
        options.Copies = 1;
        options.MarginScale = msDevicePixels;
        options.Margins = Rect(7, 5, 4, 5);
        std::string before = FEdit.GetText();
        FEdit.Print(nullptr, options);
        if (FEdit.GetText() != before)
            return "printing changed the text";
        if (printer.Jobs.size() != 1 || !printer.Jobs[0].Ended)
            return "the print job did not end";
        std::string drawn;
        int advance = 0;
        for (const auto& page : printer.Jobs[0].Pages)
            for (const auto& text : page.Texts) {
                drawn += text.Text;
                if (advance == 0 && !text.Advances.empty())
                    advance = text.Advances[0];
                if (text.Advances != std::vector<int>(text.Text.size(), advance))
                    return "a printed character of \"" + Escaped(text.Text) +
                           "\" is not one cell wide";
            }
        int width = printer.Paper.PageWidth - options.Margins.Left - options.Margins.Right;
        size_t columns = advance > 0 ? size_t((width + advance - 1) / advance) : 0;
        std::string expected;
        for (int i = 0; i < FEdit.LineCount(); ++i)
            expected += FEdit.Lines()->Get(i).substr(0, columns);
        if (drawn != expected)
            return Format("printed %s (%zu columns)", Difference(expected, drawn).c_str(), columns);
        return "";
    }

    std::string CheckState() {
        if (FEdit.LineCount() < 1)
            return "the text has no line";
        if (FEdit.CaretY() < 1 || FEdit.CaretY() > FEdit.LineCount())
            return "the caret is on line " + std::to_string(FEdit.CaretY()) + " of " +
                   std::to_string(FEdit.LineCount());
        for (int i = 0; i < FEdit.LineCount(); ++i)
            if (FEdit.Lines()->Ref(i).find_first_of("\r\n") != std::string::npos)
                return "line " + std::to_string(i + 1) + " holds a line break";
        // The stored start range of every line, against a scan from the top.
        TUnrealScriptParser2 fresh(nullptr);
        fresh.ResetRange();
        for (int i = 0; i < FEdit.LineCount(); ++i) {
            if (FEdit.Lines()->GetObject(i) != fresh.GetRange())
                return "the stored range of line " + std::to_string(i + 1) +
                       " is not what a fresh scan gives";
            fresh.SetLine(FEdit.Lines()->Ref(i), i);
            fresh.SkipToLineEnd();
        }
        ::testing::AssertionResult painted = FRaster->MatchesFreshPaint();
        if (!painted)
            return std::string("the window differs from a fresh paint:\n") + painted.message();
        return "";
    }

    std::string CheckHistory() {
        std::string edited = FEdit.GetText();
        int steps = 0;
        while (FEdit.CanUndo()) {
            ::testing::AssertionResult marks = FMarks->Edit(
                "undo", CommandChanges(FEdit, ecUndo, '\0', nullptr), [&] { FEdit.Undo(); });
            if (!marks)
                return std::string("undoing everything, the marks did not follow their lines: ") +
                       marks.message();
            if (++steps > (1 << 20))
                return "undoing never ends";
        }
        if (FEdit.GetText() != FOriginal)
            return "undoing everything does not give back the start text; " +
                   Difference(FOriginal, FEdit.GetText());
        if (FEdit.GetModified())
            return "the start text is given back but still marked modified";
        if (std::string failure = CheckState(); !failure.empty())
            return "after undoing everything: " + failure;
        for (int i = 0; i < steps; ++i) {
            if (!FEdit.CanRedo())
                return "nothing left to redo after " + std::to_string(i) + " of " +
                       std::to_string(steps) + " steps";
            ::testing::AssertionResult marks = FMarks->Edit(
                "redo", CommandChanges(FEdit, ecRedo, '\0', nullptr), [&] { FEdit.Redo(); });
            if (!marks)
                return std::string("redoing everything, the marks did not follow their lines: ") +
                       marks.message();
        }
        if (FEdit.GetText() != edited)
            return "redoing everything does not give the edited text; " +
                   Difference(edited, FEdit.GetText());
        if (std::string failure = CheckState(); !failure.empty())
            return "after redoing everything: " + failure;
        return "";
    }

    const TEditSession& FSession;
    THeadlessBackend& FBackend = THeadlessBackend::Current();
    TUnrealScriptParser2 FParser{nullptr};
    TkxCustomEdit FEdit{nullptr};
    THeadlessWindow* FWindow = nullptr;
    std::unique_ptr<TWindowRaster> FRaster;
    // Where the marks must stand, from what each step does to the lines.
    std::unique_ptr<TMarkModel> FMarks;
    std::string FOriginal;
};

TEditSession SessionFrom(TDraw& D, const std::string& Text, int Steps) {
    TEditSession s;
    s.Text = Text;
    TkxEditorOptions options = TkxEditorOptions::FromBits(kxDefaultOptionBits);
    for (TkxEditorOption o : ToggledOptions)
        if (D.Below(4) == 0) {
            if (options.Contains(o))
                options.Exclude(o);
            else
                options.Include(o);
        }
    s.Options = options;
    s.TabWidth = D.Below(9);
    s.InsertMode = D.Below(4) != 0;
    int lines = LineCountOf(Text);
    int columns = WidestLineOf(Text);
    for (int i = 0; i < Steps && !D.Exhausted(); ++i)
        s.Steps.push_back(RandomStep(D, lines, columns));
    return s;
}

} // namespace

std::string TEditStep::Describe() const {
    switch (Kind) {
    case esCommand: {
        std::string name = CommandToText(Command);
        if (Command == ecChar)
            return name + " '" + Escaped(std::string(1, Char)) + "'";
        if (Command == ecImeStr)
            return name + " \"" + Escaped(Text) + "\"";
        if (Command == ecGotoXY || Command == ecSelGotoXY)
            return name + " " + PointText(A);
        return name;
    }
    case esCaret:
        return "CaretPoint := " + PointText(A);
    case esSelect:
        return std::string("select ") + ModeName(Mode) + " " + PointText(A) + " to " + PointText(B);
    case esSelText:
        return "SelText := \"" + Escaped(Text) + "\"";
    case esOption:
        return std::string("toggle ") + OptionName(Option);
    case esClipboard:
        return std::string("the clipboard gets ") +
               (Plain ? std::string("plain text") : std::string(ModeName(Mode)) + " block") +
               " \"" + Escaped(Text) + "\"";
    case esDrag:
        return std::string("drag the selection, or one from the caret to ") + PointText(A) + " (" +
               (Ctrl ? "copy" : "move") + "), to cell " + PointText(B) + " of the window";
    case esPrint:
        return Plain ? "print the text" : "print the text with highlighting";
    case esReplaceAll: {
        std::string s = "Replace All \"" + Escaped(Text) + "\" by \"" + Escaped(By) + "\"";
        const char* names[] = {"match case",  "whole word",     "backward",
                               "entire text", "selection only", "prompt"};
        for (size_t i = 0; i < sizeof ReplaceAllFlags / sizeof *ReplaceAllFlags; ++i)
            if (Flags.Contains(ReplaceAllFlags[i]))
                s += std::string(", ") + names[i];
        return s;
    }
    }
    return "";
}

std::string TEditSession::Describe() const {
    std::string s = "options";
    for (TkxEditorOption o : ToggledOptions)
        if (Options.Contains(o))
            s += std::string(" ") + OptionName(o);
    s += Format(", tab width %d, %s mode, code page %d\ntext \"%s\"\n%zu steps:\n", TabWidth,
                InsertMode ? "insert" : "overwrite", CodePage, Escaped(Text).c_str(), Steps.size());
    for (const TEditStep& step : Steps)
        s += "  " + step.Describe() + "\n";
    return s;
}

TEditSession RandomSession(uint32_t Seed, const std::string& Text, int Steps) {
    TRandomDraw draw(Seed);
    return SessionFrom(draw, Text, Steps);
}

TEditSession SessionFromBytes(const uint8_t* Data, size_t Size) {
    TByteDraw draw(Data, Size);
    // The start text from the first byte, the rest as it comes.
    std::mt19937 rng(uint32_t(draw.Below(256)));
    std::string text = SmallSourceText(rng);
    return SessionFrom(draw, text, 1 << 16);
}

std::string PlaySession(const TEditSession& Session, bool EveryStep) {
    TPlayer player(Session);
    return player.Play(EveryStep);
}

TEditSession ShrinkSession(const TEditSession& Session, bool EveryStep) {
    TEditSession s = Session;
    // Leave out ever smaller runs of steps while the session still fails.
    for (size_t run = std::max<size_t>(s.Steps.size() / 2, 1); run >= 1; run /= 2) {
        for (size_t at = 0; at < s.Steps.size();) {
            TEditSession shorter = s;
            auto first = shorter.Steps.begin() + long(at);
            shorter.Steps.erase(first, first + long(std::min(run, s.Steps.size() - at)));
            if (!PlaySession(shorter, EveryStep).empty())
                s = shorter;
            else
                at += run;
        }
        if (run == 1)
            break;
    }
    return s;
}

std::string SmallSourceText(std::mt19937& Rng) {
    std::string text;
    int lines = 3 + int(Rng() % 10);
    for (int i = 0; i < lines; ++i)
        text +=
            std::string(SourceLines[Rng() % (sizeof SourceLines / sizeof *SourceLines)]) + "\r\n";
    return text;
}
