// Navigation and selection commands: caret movement, its selecting twins, scrolling,
// bracket matching and the selection modes.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "editor/kxCustomEdit.h"
#include "editor/kxHighlighter.h"
#include "platform/CodePage.h"
#include "platform/ExtCtrls.h"

namespace {

const std::string NoText;

bool OnTrailByte(std::string_view S, int Column) {
    return Column >= 1 && ByteType(S, size_t(Column)) == mbTrailByte;
}

int Clamped(long long Value) {
    return int(std::clamp<long long>(Value, INT_MIN, INT_MAX));
}

// Word characters and the rest, by position in one line. A double-byte character is one
// character: its second byte is of the kind of its first, so that no scan stops inside it.
// Code 0 is neither a word character nor a non-word character.
class TWordScanner {
public:
    TWordScanner(const std::string& S, const TIdentChars& WordChars)
        : FText(S), FWordChars(WordChars) {
        if (!CodePageHasLeadBytes())
            return;
        FTrail.assign(S.size() + 1, false);
        for (size_t i = 1; i <= S.size(); ++i)
            if (IsDBCSLeadByte(static_cast<unsigned char>(S[i - 1])) && i < S.size())
                FTrail[++i] = true;
    }
    int Length() const { return int(FText.size()); }
    bool IsWord(int Position) const { return Kind(Position) == ckWord; }
    bool IsNonWord(int Position) const { return Kind(Position) == ckNonWord; }
    // The first position at or after From whose character is a word character (Word) or a
    // non-word character; 0 when there is none.
    int FirstAtOrAfter(int From, bool Word) const {
        for (int i = std::max(From, 1); i <= Length(); ++i)
            if (Kind(i) == (Word ? ckWord : ckNonWord))
                return i;
        return 0;
    }
    // The last such position at or before From; 0 when there is none.
    int LastAtOrBefore(int From, bool Word) const {
        for (int i = std::min(From, Length()); i >= 1; --i)
            if (Kind(i) == (Word ? ckWord : ckNonWord))
                return i;
        return 0;
    }

private:
    enum TKind { ckNeither, ckWord, ckNonWord };
    TKind Kind(int Position) const {
        if (!FTrail.empty() && FTrail[size_t(Position)])
            --Position;
        auto c = static_cast<unsigned char>(FText[size_t(Position) - 1]);
        if (c == 0)
            return ckNeither;
        return FWordChars.Contains(c) ? ckWord : ckNonWord;
    }
    const std::string& FText;
    const TIdentChars FWordChars;
    // With a double-byte code page: which positions hold second bytes.
    std::vector<bool> FTrail;
};

TIdentChars WordCharsOf(const TkxCustomHighLighter* HighLighter) {
    if (HighLighter)
        return HighLighter->IdentChars();
    TIdentChars chars;
    chars.IncludeRange(33, 255);
    return chars;
}

const char BracketPairs[] = "()[]{}";

enum TPartnerSearch : uint8_t { psFound, psNone, psGaveUp };

// Whether one of the eight bytes of Word is zero.
bool HasZeroByte(uint64_t Word) {
    return ((Word - 0x0101010101010101ull) & ~Word & 0x8080808080808080ull) != 0;
}

// The first column from Column on, searching forwards or backwards, that holds A or B; 0
// or the line's length + 1 when there is none. Eight bytes a step where neither is.
int NextOfEither(std::string_view Line, int Column, bool Forward, char A, char B) {
    const uint64_t a = 0x0101010101010101ull * static_cast<unsigned char>(A);
    const uint64_t b = 0x0101010101010101ull * static_cast<unsigned char>(B);
    auto either = [&](size_t At) {
        uint64_t word;
        std::memcpy(&word, Line.data() + At, sizeof word);
        return HasZeroByte(word ^ a) || HasZeroByte(word ^ b);
    };
    const char* data = Line.data();
    if (Forward) {
        size_t i = size_t(Column - 1);
        while (i + 8 <= Line.size() && !either(i))
            i += 8;
        for (; i < Line.size(); ++i)
            if (data[i] == A || data[i] == B)
                return int(i) + 1;
        return int(Line.size()) + 1;
    }
    long long i = Column - 1;
    while (i >= 7 && !either(size_t(i - 7)))
        i -= 8;
    for (; i >= 0; --i)
        if (data[i] == A || data[i] == B)
            return int(i) + 1;
    return 0;
}

// The partner of the bracket Bracket at From: the first Partner, searching forwards or
// backwards from the character next to From, that is not outweighed by further Brackets
// met on the way. The second byte of a double-byte character is never a bracket. With a
// Budget, the search gives up once it has looked at that many characters and lines.
TPartnerSearch FindPartner(const TkxEditList& Lines, TPoint From, char Bracket, char Partner,
                           bool Forward, TPoint& Found, int64_t* Budget = nullptr) {
    int depth = 1;
    auto closes = [&](std::string_view Line, int Column) {
        char ch = Line[size_t(Column) - 1];
        if ((ch != Bracket && ch != Partner) || OnTrailByte(Line, Column))
            return false;
        depth += ch == Bracket ? 1 : -1;
        return depth == 0;
    };
    int step = Forward ? 1 : -1;
    // Read through views: the walk may cross every line of a loaded text, and none of them
    // needs a string of its own for it.
    for (int y = From.Y; y >= 1 && y <= Lines.Count(); y += step) {
        std::string_view line = Lines.LineView(y - 1);
        if (Budget && (*Budget -= int64_t(line.size()) + 1) < 0)
            return psGaveUp;
        int x = y == From.Y ? From.X + step : (Forward ? 1 : int(line.size()));
        if (x < 1 || x > int(line.size()))
            continue;
        for (x = NextOfEither(line, x, Forward, Bracket, Partner); x >= 1 && x <= int(line.size());
             x = NextOfEither(line, x + step, Forward, Bracket, Partner))
            if (closes(line, x)) {
                Found = Point(x, y);
                return psFound;
            }
    }
    return psNone;
}

enum TBracketSearch : uint8_t { bsNoBracket, bsSearched, bsGaveUp };

// The bracket at Column of the caret's line and its partner, looked for within Budget
// characters.
TBracketSearch BracketAt(const TkxEditList& Lines, TPoint At, int64_t Budget,
                         TkxCustomEdit::TBracketMatch& Match) {
    std::string_view line = Lines.LineView(At.Y - 1);
    if (At.X < 1 || At.X > int(line.size()) || OnTrailByte(line, At.X))
        return bsNoBracket;
    char c = line[size_t(At.X) - 1];
    const char* pair = c ? std::strchr(BracketPairs, c) : nullptr;
    if (!pair)
        return bsNoBracket;
    bool opening = (pair - BracketPairs) % 2 == 0;
    TPoint found;
    Match = {};
    TPartnerSearch result =
        FindPartner(Lines, At, c, opening ? pair[1] : pair[-1], opening, found, &Budget);
    if (result == psGaveUp)
        return bsGaveUp;
    Match.Shown = true;
    Match.Matched = result == psFound;
    Match.Bracket = At;
    Match.Partner = Match.Matched ? found : At;
    return bsSearched;
}

} // namespace

// ---- caret movement ---------------------------------------------------------------------

void TkxCustomEdit::MoveCaretTo(TPoint From, TPoint To, bool Selecting) {
    if (Selecting) {
        // A new selection is anchored where the caret was; an existing one keeps its anchor,
        // also a column block no column wide yet (made by moving straight up or down) while
        // the caret stands at its end. Such a block shows nothing: once the caret has gone
        // elsewhere without selecting, it is not the user's any more.
        auto caretAtActiveEnd = [&] {
            // The active end as a caret write would limit it.
            int limit = FMaxColumns + 1;
            if (!FOptions.Contains(kxeoScrollPastEol) && FSelActive.Y <= FLines->Count())
                limit = int(FLines->LineView(FSelActive.Y - 1).size()) + 1;
            return From == Point(std::min(FSelActive.X, limit), FSelActive.Y);
        };
        if (!HasSelection() && !(FSelAnchor != FSelActive && caretAtActiveEnd()))
            SetSelectionStart(From);
        SetSelectionEnd(To);
    } else {
        SetSelectionStart(To);
    }
    SetCaretPoint(To);
}

void TkxCustomEdit::MoveCaretByColumns(int Delta, bool Selecting) {
    TPoint from = CaretPoint();
    TPoint to = from;
    const std::string& s = FCaretY < FLines->Count() ? FLines->Ref(FCaretY) : NoText;
    int length = int(s.size());
    bool keepInLine = !FOptions.Contains(kxeoScrollPastEol);
    if (keepInLine && Delta == -1 && from.X == 1 && from.Y > 1) {
        // Left of column 1: the end of the previous line.
        to = Point(int(FLines->Ref(from.Y - 2).size()) + 1, from.Y - 1);
    } else if (keepInLine && Delta == 1 && from.X > length && from.Y < FLines->Count()) {
        // Right of the line's end: the start of the next line.
        to = Point(1, from.Y + 1);
    } else {
        to.X = std::max(1, Clamped((long long)from.X + Delta));
        if (keepInLine && Delta > 0)
            to.X = std::min(to.X, length + 1);
        // Never between the two bytes of a character: step on in the direction of the move.
        if (to.X > 1 && to.X <= length && OnTrailByte(s, to.X))
            to.X += to.X < from.X ? -1 : 1;
    }
    FCaretShifted = false;
    MoveCaretTo(from, to, Selecting);
}

void TkxCustomEdit::MoveCaretByLines(int Delta, bool Selecting) {
    TPoint from = CaretPoint();
    TPoint to = from;
    long long line = (long long)from.Y + Delta;
    if (Delta >= 0)
        line = std::min<long long>(line, FLines->Count());
    else
        line = std::max<long long>(line, 1);
    to.Y = int(line);
    if (to.Y != from.Y) {
        // The column given up to a double-byte character is taken back on the next vertical
        // move, unless the caret has been moved elsewhere meanwhile.
        if (FCaretShifted && from == FCaretShiftedAt)
            ++to.X;
        FCaretShifted = false;
        const std::string& s =
            to.Y >= 1 && to.Y <= FLines->Count() ? FLines->Ref(to.Y - 1) : NoText;
        if (int(s.size()) >= to.X && OnTrailByte(s, to.X)) {
            FCaretShifted = true;
            --to.X;
        }
    }
    MoveCaretTo(from, to, Selecting);
    if (FCaretShifted)
        FCaretShiftedAt = CaretPoint();
}

TPoint TkxCustomEdit::NextWordStart() const {
    int x = CaretX();
    int y = CaretY();
    if (y < 1 || y > FLines->Count())
        return CaretPoint();
    TIdentChars wordChars = WordCharsOf(FHighLighter);
    TWordScanner line(FLines->Ref(y - 1), wordChars);
    // From before the last character on: the first word of the next line, or its start.
    if (x >= line.Length()) {
        if (y == FLines->Count())
            return CaretPoint();
        TWordScanner next(FLines->Ref(y), wordChars);
        return Point(std::max(1, next.FirstAtOrAfter(1, true)), y + 1);
    }
    // Out of the word the caret stands in, then over what separates it from the next one.
    if (line.IsWord(x))
        x = line.FirstAtOrAfter(x, false);
    if (x > 0)
        x = line.FirstAtOrAfter(x, true);
    if (x == 0)
        x = line.Length() + 1;
    return Point(x, y);
}

TPoint TkxCustomEdit::PrevWordStart() const {
    int y = CaretY();
    if (y < 1 || y > FLines->Count())
        return CaretPoint();
    TWordScanner line(FLines->Ref(y - 1), WordCharsOf(FHighLighter));
    int x = std::min(CaretX(), line.Length() + 1);
    auto endOfPreviousLine = [&] { return Point(int(FLines->Ref(y - 2).size()) + 1, y - 1); };
    if (x <= 1)
        return y > 1 ? endOfPreviousLine() : Point(x, 1);
    // Back over what separates the caret from the word before it, then to that word's start.
    if (line.IsNonWord(x - 1))
        x = line.LastAtOrBefore(x - 1, true);
    if (x > 0)
        x = line.LastAtOrBefore(x - 1, false) + 1;
    if (x == 0)
        return y > 1 ? endOfPreviousLine() : Point(0, 1);
    return Point(x, y);
}

void TkxCustomEdit::GotoMatchingBracket() {
    const std::string& s = FCaretY < FLines->Count() ? FLines->Ref(FCaretY) : NoText;
    if (int(s.size()) < CaretX() || OnTrailByte(s, CaretX()))
        return;
    char c = s[size_t(FCaretX)];
    const char* pair = c ? std::strchr(BracketPairs, c) : nullptr;
    if (!pair)
        return;
    bool opening = (pair - BracketPairs) % 2 == 0;
    TPoint match;
    if (FindPartner(*FLines, CaretPoint(), c, opening ? pair[1] : pair[-1], opening, match) ==
        psFound)
        SetCaretPoint(match);
}

// ---- jumps ----------------------------------------------------------------------------------

void TkxCustomEdit::JumpTo(TPoint To) {
    TPoint from = CaretPoint();
    MoveCaretTo(from, To, false);
    EnsureCaretVisible();
    RecordJump(from, CaretPoint());
}

bool TkxCustomEdit::JumpBack() {
    TPoint to;
    if (!FJumps.Back(CaretPoint(), to))
        return false;
    MoveCaretTo(CaretPoint(), to, false);
    EnsureCaretVisible();
    return true;
}

bool TkxCustomEdit::JumpForward() {
    TPoint to;
    if (!FJumps.Forward(to))
        return false;
    MoveCaretTo(CaretPoint(), to, false);
    EnsureCaretVisible();
    return true;
}

// ---- the bracket pair shown ---------------------------------------------------------------

bool TkxCustomEdit::SearchBracketMatch(int64_t Budget, TBracketMatch& Match) const {
    Match = {};
    TPoint caret = CaretPoint();
    if (caret.Y < 1 || caret.Y > FLines->Count())
        return true;
    // The bracket after the caret first, as the command takes it, then the one before.
    TBracketSearch result = BracketAt(*FLines, caret, Budget, Match);
    if (result == bsNoBracket)
        result = BracketAt(*FLines, Point(caret.X - 1, caret.Y), Budget, Match);
    if (result != bsGaveUp)
        return true;
    // Beyond the bound nothing is shown; within it, only a longer search can tell.
    Match = {};
    return Budget >= MaxBracketSearch;
}

bool TkxCustomEdit::BracketMatchKnown() const {
    return FBracketFoundFor == BracketStateNow();
}

const TkxCustomEdit::TBracketMatch& TkxCustomEdit::BracketMatch() {
    if (!BracketMatchKnown()) {
        TBracketMatch match;
        SearchBracketMatch(MaxBracketSearch, match);
        FBracketFoundFor = BracketStateNow();
        FBracketWaitingFor = {};
        ShowBracketMatch(match);
    }
    return FBracketMatch;
}

void TkxCustomEdit::UpdateBracketMatch() {
    TBracketState now = BracketStateNow();
    if (FBracketFoundFor == now || FBracketWaitingFor == now)
        return;
    TBracketMatch match;
    // Only one of the two is the caret's and the text's: the pair drawn is that one's.
    if (SearchBracketMatch(BracketSearchInKey, match)) {
        FBracketFoundFor = now;
        FBracketWaitingFor = {};
    } else {
        FBracketFoundFor = {};
        FBracketWaitingFor = now;
        ScheduleBracketSearch();
    }
    ShowBracketMatch(match);
}

void TkxCustomEdit::ShowBracketMatch(const TBracketMatch& Match) {
    if (Match == FBracketMatch)
        return;
    TBracketMatch old = std::exchange(FBracketMatch, Match);
    for (const TBracketMatch* m : {&old, &FBracketMatch})
        if (m->Shown) {
            InvalidateLine(m->Bracket.Y);
            if (m->Partner.Y != m->Bracket.Y)
                InvalidateLine(m->Partner.Y);
        }
}

void TkxCustomEdit::ScheduleBracketSearch() {
    if (!FBracketTimer) {
        FBracketTimer = new TTimer(this);
        FBracketTimer->SetEnabled(false);
        FBracketTimer->SetInterval(1);
        FBracketTimer->OnTimer = TNotifyEvent::Bind<&TkxCustomEdit::HandleBracketTimer>(this);
    }
    FBracketTimer->SetEnabled(true);
}

void TkxCustomEdit::HandleBracketTimer(TObject*) {
    FBracketTimer->SetEnabled(false);
    BracketMatch();
}

void TkxCustomEdit::SetBracketColor(TColor Value) {
    if (Value == FBracketColor)
        return;
    FBracketColor = Value;
    Invalidate();
}

// ---- the commands ---------------------------------------------------------------------------

namespace {

// The movement commands ecLeft..ecGotoXY, selecting or not; true when the window is to be
// repainted at once.
bool RunMovement(TkxCustomEdit& E, TkxEditorCommand Command, bool Selecting, void* Data) {
    TPoint caret = E.CaretPoint();
    int page = E.VisibleLineCount();
    if (E.GetOptions().Contains(kxeoHalfPageScroll))
        page /= 2;
    auto lineEnd = [&E](int Line) {
        // Its length without a string of its own: a loaded line stays where it was read.
        return Line <= E.LineCount() ? int(E.Lines()->LineView(Line - 1).size()) + 1 : 1;
    };
    switch (Command) {
    case ecLeft:
        E.MoveCaretByColumns(-1, Selecting);
        return false;
    case ecRight:
        E.MoveCaretByColumns(1, Selecting);
        return false;
    case ecPageLeft:
        E.MoveCaretByColumns(-E.VisibleColumnCount(), Selecting);
        return false;
    case ecPageRight:
        E.MoveCaretByColumns(E.VisibleColumnCount(), Selecting);
        return false;
    case ecUp:
        E.MoveCaretByLines(-1, Selecting);
        return true;
    case ecDown:
        E.MoveCaretByLines(1, Selecting);
        return true;
    case ecPageUp:
        E.MoveCaretByLines(-page, Selecting);
        return true;
    case ecPageDown:
        E.MoveCaretByLines(page, Selecting);
        return true;
    case ecLineStart:
        E.MoveCaretTo(caret, Point(1, caret.Y), Selecting);
        return false;
    case ecLineEnd:
        E.MoveCaretTo(caret, Point(lineEnd(caret.Y), caret.Y), Selecting);
        return false;
    // The column stays, as in any vertical move, off the second byte of a character.
    case ecPageTop:
        E.MoveCaretByLines(E.TopLine() - caret.Y, Selecting);
        return true;
    case ecPageBottom:
        E.MoveCaretByLines(E.TopLine() + E.VisibleLineCount() - 1 - caret.Y, Selecting);
        return true;
    case ecEditorTop:
        E.MoveCaretTo(caret, Point(1, 1), Selecting);
        if (!Selecting)
            E.RecordJump(caret, E.CaretPoint());
        return true;
    case ecEditorBottom: {
        int count = E.LineCount();
        E.MoveCaretTo(caret, count > 0 ? Point(lineEnd(count), count) : Point(1, 0), Selecting);
        if (!Selecting)
            E.RecordJump(caret, E.CaretPoint());
        return true;
    }
    case ecGotoXY:
        if (!Data)
            return false;
        E.MoveCaretTo(caret, *static_cast<const TPoint*>(Data), Selecting);
        return true;
    case ecWordLeft:
        E.MoveCaretTo(caret, E.PrevWordStart(), Selecting);
        return false;
    case ecWordRight:
        E.MoveCaretTo(caret, E.NextWordStart(), Selecting);
        return false;
    default:
        return false;
    }
}

// The scroll commands move the view by one line or column and take the caret along only as
// far as it has to stay inside it; the selection stays.
void RunScroll(TkxCustomEdit& E, TkxEditorCommand Command) {
    switch (Command) {
    case ecScrollUp:
        E.SetTopLine(E.TopLine() - 1);
        if (E.CaretY() > E.TopLine() + E.VisibleLineCount() - 1)
            E.SetCaretY(E.TopLine() + E.VisibleLineCount() - 1);
        break;
    case ecScrollDown:
        E.SetTopLine(E.TopLine() + 1);
        if (E.CaretY() < E.TopLine())
            E.SetCaretY(E.TopLine());
        break;
    case ecScrollLeft:
        E.SetLeftColumn(E.LeftColumn() - 1);
        if (E.CaretX() > E.LeftColumn() + E.VisibleColumnCount())
            E.SetCaretX(E.LeftColumn() + E.VisibleColumnCount());
        break;
    case ecScrollRight:
        E.SetLeftColumn(E.LeftColumn() + 1);
        if (E.CaretX() < E.LeftColumn())
            E.SetCaretX(E.LeftColumn());
        break;
    default:
        break;
    }
}

} // namespace

void TkxCustomEdit::ExecuteNavigationCommand(TkxEditorCommand Command, void* Data) {
    bool selecting = Command >= ecSelLeft && Command <= ecSelGotoXY;
    TkxEditorCommand movement =
        selecting ? TkxEditorCommand(Command - (ecSelLeft - ecLeft)) : Command;
    if (movement >= ecLeft && movement <= ecGotoXY) {
        if (RunMovement(*this, movement, selecting, Data))
            Update();
        return;
    }
    switch (Command) {
    case ecScrollUp:
    case ecScrollDown:
    case ecScrollLeft:
    case ecScrollRight:
        RunScroll(*this, Command);
        Update();
        break;
    case ecNormalSelect:
        SetSelectionMode(smNormal);
        break;
    case ecColumnSelect:
        SetSelectionMode(smColumn);
        break;
    case ecLineSelect:
        SetSelectionMode(smLine);
        break;
    case ecMatchBracket:
        GotoMatchingBracket();
        break;
    default:
        break;
    }
}
