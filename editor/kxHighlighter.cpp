/*
 * Holds the display styles that highlighters colour their tokens with, and the parts of a line
 * scanner that any highlighter can inherit. A style changes through setters that fire its event
 * when a value differs; once a highlighter has hooked its styles, such a change can be passed on
 * to the highlighter's own hooks. Styles are stored in the registry under one subkey each, and can
 * also be read from two palette-based layouts. The default scans are built on the subclass's
 * SetLine, Next, GetEol and GetRange, and carry the range from one line to the next. A
 * process-wide list keeps the highlighter classes that have been registered.
 */
#include "editor/kxHighlighter.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "platform/CodePage.h"

const char* const SkxAttrAssembler = "Assembler";
const char* const SkxAttrComment = "Comment";
const char* const SkxAttrDirective = "Directive";
const char* const SkxAttrDocumentation = "Documentation";
const char* const SkxAttrIdentifier = "Identifier";
const char* const SkxAttrInvalidSymbol = "Invalid symbol";
const char* const SkxAttrNumber = "Number";
const char* const SkxAttrReservedWord = "Reserved word";
const char* const SkxAttrSpace = "Space";
const char* const SkxAttrString = "String";
const char* const SkxAttrSymbol = "Symbol";

// The position is the stored value: palette layouts save a colour as its index here, so 9 reads
// back as clRed and 12 as clBlue. Reordering the entries would recolour settings already saved.
const TColor PaletteColors[16] = {clBlack, clMaroon,  clGreen, clOlive, clNavy, clPurple,
                                  clTeal,  clSilver,  clGray,  clRed,   clLime, clYellow,
                                  clBlue,  clFuchsia, clAqua,  clWhite};

namespace {

// ---- small helpers ---------------------------------------------------------

char LowerAscii(char C) {
    // Folds A to Z alone, whatever the locale; bytes above 127 come back unchanged.
    return C >= 'A' && C <= 'Z' ? char(C - 'A' + 'a') : C;
}

// AddAttribute sorts and searches by this order, and SameNoCase derives equality from it, so the
// three cannot disagree. Comparing as unsigned char puts bytes from 128 up after ASCII, even where
// char is signed.
bool LessNoCase(const std::string& A, const std::string& B) {
    return std::lexicographical_compare(A.begin(), A.end(), B.begin(), B.end(), [](char X, char Y) {
        return (unsigned char)LowerAscii(X) < (unsigned char)LowerAscii(Y);
    });
}

bool SameNoCase(const std::string& A, const std::string& B) {
    return !LessNoCase(A, B) && !LessNoCase(B, A);
}

// A decimal integer with optional blanks around it and an optional sign.
int StrToInt(const std::string& S) {
    size_t i = 0;
    while (i < S.size() && S[i] == ' ')
        ++i;
    bool negative = false;
    if (i < S.size() && (S[i] == '-' || S[i] == '+'))
        negative = S[i++] == '-';
    // The 64-bit value stops taking digits once it exceeds INT32_MAX, so it cannot overflow
    // however long the input is. "99999999999" stops after ten digits at 9999999999 and is then
    // refused.
    int64_t value = 0;
    size_t digits = 0;
    while (i < S.size() && S[i] >= '0' && S[i] <= '9' && value <= INT32_MAX) {
        value = value * 10 + (S[i++] - '0');
        ++digits;
    }
    while (i < S.size() && S[i] == ' ')
        ++i;
    // Blanks alone, a blank after the sign and trailing text all fail here. Adding negative widens
    // the limit by one for negative numbers: "-2147483648" passes while "2147483648" throws.
    if (digits == 0 || i != S.size() || value > int64_t(INT32_MAX) + negative)
        throw EConvertError(Format("'%s' is not a valid integer value", S.c_str()));
    return int(negative ? -value : value);
}

// A palette colour; an index outside the table fails the load.
TColor PaletteColor(int Index) {
    // The exception ends in LoadFromLegacyRegistry, which turns it into false.
    if (Index < 0 || Index >= 16)
        throw EConvertError(Format("Palette index %d out of range", Index));
    return PaletteColors[Index];
}

} // namespace

// ---- attributes ------------------------------------------------------------

TkxHighLightAttributes::TkxHighLightAttributes(const std::string& AName) : FName(AName) {
    SetBackground(clWindow);
    SetForeground(clWindowText);
}

// The handler is optional. The setters call this after storing the new value, so a handler that
// reads the attribute sees the new state.
void TkxHighLightAttributes::Changed() {
    if (OnChange)
        OnChange(this);
}

void TkxHighLightAttributes::SetBackground(TColor Value) {
    if (FBackground == Value)
        return;
    FBackground = Value;
    Changed();
}

void TkxHighLightAttributes::SetForeground(TColor Value) {
    if (FForeground == Value)
        return;
    FForeground = Value;
    Changed();
}

void TkxHighLightAttributes::SetStyle(TFontStyles Value) {
    if (FStyle == Value)
        return;
    FStyle = Value;
    Changed();
}

// A Source that is null or of another type is left to TPersistent::Assign.
void TkxHighLightAttributes::Assign(TPersistent* Source) {
    auto* src = dynamic_cast<TkxHighLightAttributes*>(Source);
    if (!src) {
        TPersistent::Assign(Source);
        return;
    }
    FName = src->FName;
    // The comparison has to come before the copies below, which would make both sides equal. The
    // fields are then written directly instead of through the setters, so that three differences
    // still give one notification.
    bool differed =
        FBackground != src->FBackground || FForeground != src->FForeground || FStyle != src->FStyle;
    FBackground = src->FBackground;
    FForeground = src->FForeground;
    FStyle = src->FStyle;
    if (differed)
        Changed();
}

// Bold with underline gives 1 + 4 = 5, the form in which SaveToRegistry stores the style.
int TkxHighLightAttributes::GetStyleBits() const {
    return (FStyle.Contains(fsBold) ? 1 : 0) | (FStyle.Contains(fsItalic) ? 2 : 0) |
           (FStyle.Contains(fsUnderline) ? 4 : 0) | (FStyle.Contains(fsStrikeOut) ? 8 : 0);
}

// Each step goes through SetStyle and can notify by itself. Going from bold to Bits 6 fires three
// times: for the empty style, for italic, and for italic with underline.
void TkxHighLightAttributes::SetStyleBits(int Bits) {
    SetStyle((Bits & 1) ? TFontStyles{fsBold} : TFontStyles{});
    if (Bits & 2)
        SetStyle(FStyle + TFontStyles{fsItalic});
    if (Bits & 4)
        SetStyle(FStyle + TFontStyles{fsUnderline});
    if (Bits & 8)
        SetStyle(FStyle + TFontStyles{fsStrikeOut});
}

// A missing subkey gives false with nothing changed; a missing value inside it leaves that one
// setting as it was.
bool TkxHighLightAttributes::LoadFromRegistry(TBetterRegistry& Reg) {
    std::string path = Reg.CurrentPath();
    if (!Reg.OpenKeyReadOnly(FName))
        return false;
    if (Reg.ValueExists("Background"))
        SetBackground(Reg.ReadInteger("Background"));
    if (Reg.ValueExists("Foreground"))
        SetForeground(Reg.ReadInteger("Foreground"));
    if (Reg.ValueExists("Style"))
        SetStyleBits(Reg.ReadInteger("Style"));
    // The leading backslash makes the path count from the root key; without it the name would be
    // looked up below the attribute's own subkey. The highlighter loads its attributes one after
    // another through the same accessor, so each must find the parent key open again.
    Reg.OpenKeyReadOnly("\\" + path);
    return true;
}

// Creates the subkey when it is not there yet, and returns to the parent key for the next
// attribute, as loading does.
bool TkxHighLightAttributes::SaveToRegistry(TBetterRegistry& Reg) {
    std::string path = Reg.CurrentPath();
    if (!Reg.OpenKey(FName, true))
        return false;
    Reg.WriteInteger("Background", FBackground);
    Reg.WriteInteger("Foreground", FForeground);
    Reg.WriteInteger("Style", GetStyleBits());
    Reg.OpenKey("\\" + path, false);
    return true;
}

bool TkxHighLightAttributes::LoadFromLegacyRegistry(HKEY RootKey, const std::string& AttrKey,
                                                    const std::string& AttrName, bool OldStyle) {
    // Bad numbers and palette indices arrive here as exceptions and become false. Settings applied
    // before the failure stay: a valid background is kept when the foreground after it is refused.
    try {
        TBetterRegistry reg(RootKey);
        if (OldStyle) {
            if (!reg.OpenKeyReadOnly(AttrKey))
                return false;
            if (!reg.ValueExists(AttrName))
                return false;
            LoadOneString(reg, AttrName);
            return true;
        }
        if (!reg.OpenKeyReadOnly(AttrKey + "\\" + AttrName))
            return false;
        return LoadOneValuePerSetting(reg);
    } catch (...) {
        return false;
    }
}

void TkxHighLightAttributes::LoadOneString(TBetterRegistry& Reg, const std::string& AttrName) {
    std::string rest = Reg.ReadString(AttrName);
    // Slot 0 stays empty so that the indices match the field numbers 1 to 7. The text
    // "0,0,BI,0,1,9,7" gives a bold italic style, foreground PaletteColors[9] (clRed) and
    // background clWindow, because field 5 is "1".
    std::string field[8];
    for (int i = 1; i <= 7; ++i)
        field[i] = NextField(rest);
    // The index is parsed only when the default flag is not "1", so with the flag set field 7 may
    // hold anything. With the flag clear, a field missing from a short string comes out empty and
    // makes StrToInt throw.
    SetBackground(field[5] == "1" ? clWindow : PaletteColor(StrToInt(field[7])));
    SetForeground(field[4] == "1" ? clWindowText : PaletteColor(StrToInt(field[6])));
    // The style starts from nothing, since the letters below only add to it. They are matched in
    // upper case and may stand in any order.
    SetStyle({});
    if (field[3].find('B') != std::string::npos)
        SetStyle(FStyle + TFontStyles{fsBold});
    if (field[3].find('I') != std::string::npos)
        SetStyle(FStyle + TFontStyles{fsItalic});
    if (field[3].find('U') != std::string::npos)
        SetStyle(FStyle + TFontStyles{fsUnderline});
}

bool TkxHighLightAttributes::LoadOneValuePerSetting(TBetterRegistry& Reg) {
    static const char* const names[] = {
        "Foreground Color",   "Background Color",  "Bold", "Italic", "Underline",
        "Default Foreground", "Default Background"};
    // All seven values must exist before any is used, so an incomplete key returns false and
    // leaves the attribute untouched.
    for (const char* name : names)
        if (!Reg.ValueExists(name))
            return false;
    // Everything is read before the first setter runs, so an exception from a read changes nothing
    // either.
    int foreground = Reg.ReadInteger("Foreground Color");
    int background = Reg.ReadInteger("Background Color");
    bool bold = IsSettingTrue(Reg.ReadString("Bold"));
    bool italic = IsSettingTrue(Reg.ReadString("Italic"));
    bool underline = IsSettingTrue(Reg.ReadString("Underline"));
    bool defaultForeground = IsSettingTrue(Reg.ReadString("Default Foreground"));
    bool defaultBackground = IsSettingTrue(Reg.ReadString("Default Background"));
    SetBackground(defaultBackground ? clWindow : PaletteColor(background));
    SetForeground(defaultForeground ? clWindowText : PaletteColor(foreground));
    SetStyle({});
    if (bold)
        SetStyle(FStyle + TFontStyles{fsBold});
    if (italic)
        SetStyle(FStyle + TFontStyles{fsItalic});
    if (underline)
        SetStyle(FStyle + TFontStyles{fsUnderline});
    return true;
}

std::string NextField(std::string& S) {
    size_t comma = S.find(',');
    std::string field;
    if (comma == std::string::npos) {
        // The swap empties S, so further calls keep returning empty fields. "a,,b" yields "a", an
        // empty field, "b", and from then on empty fields.
        field.swap(S);
    } else {
        field = S.substr(0, comma);
        S.erase(0, comma + 1);
    }
    return field;
}

bool IsSettingTrue(const std::string& S) {
    if (S == "0")
        return false;
    return !SameNoCase(S, "FALSE");
}

// ---- the highlighter -------------------------------------------------------

TkxCustomHighLighter::TkxCustomHighLighter(TComponent* AOwner)
    : TComponent(AOwner), FChangeHooks(new TkxNotifyEventChain(this)) {}

TkxCustomHighLighter::~TkxCustomHighLighter() {
    // Listeners may unhook while they hear of it, so they hear before the hooks go.
    NotifyDestroying();
    // AddAttribute puts what it is given into exactly one of the two lists, so the two loops
    // together free each attribute once.
    for (size_t i = FAttributes.size(); i-- > 0;)
        delete FAttributes[i].second;
    FAttributes.clear();
    for (TkxHighLightAttributes* attr : FUnlisted)
        delete attr;
    FUnlisted.clear();
    FreeAndNil(FChangeHooks);
}

// The default takes in every byte but 0 to 32, so a word ends only at a blank or a control
// character.
TIdentChars TkxCustomHighLighter::GetIdentChars() const {
    TIdentChars chars;
    chars.IncludeRange('!', 255);
    return chars;
}

int TkxCustomHighLighter::GetAttributeCount() const {
    return int(FAttributes.size());
}

TkxHighLightAttributes* TkxCustomHighLighter::GetAttribute(int Index) const {
    if (Index < 0 || Index >= int(FAttributes.size()))
        return nullptr;
    return FAttributes[size_t(Index)].second;
}

std::string TkxCustomHighLighter::GetDefaultFilter() const {
    return FDefaultFilter;
}

void TkxCustomHighLighter::SetDefaultFilter(const std::string& Value) {
    if (FDefaultFilter != Value)
        FDefaultFilter = Value;
}

uint32_t TkxCustomHighLighter::GetFeatureBits() const {
    return kxFeatureBase;
}

bool TkxCustomHighLighter::SelectUserSetting(int Index) {
    (void)Index;
    return false;
}

// There are no user settings at this level: the caller's list is emptied, and SelectUserSetting
// accepts no index.
void TkxCustomHighLighter::GetUserSettingNames(TStrings* Settings) {
    Settings->Clear();
}

bool TkxCustomHighLighter::LoadFromRegistry(HKEY RootKey, const std::string& Key) {
    TBetterRegistry reg(RootKey);
    if (!reg.OpenKeyReadOnly(Key))
        return false;
    bool result = true;
    // Stops at the first attribute that fails; those before it keep what they loaded. Each one
    // opens its subkey relative to Key, which works because the one before restored the current
    // key.
    for (size_t i = 0; result && i < FAttributes.size(); ++i)
        result = FAttributes[i].second->LoadFromRegistry(reg);
    return result;
}

bool TkxCustomHighLighter::SaveToRegistry(HKEY RootKey, const std::string& Key) {
    TBetterRegistry reg(RootKey);
    if (!reg.OpenKey(Key, true))
        return false;
    bool result = true;
    for (size_t i = 0; result && i < FAttributes.size(); ++i)
        result = FAttributes[i].second->SaveToRegistry(reg);
    return result;
}

void TkxCustomHighLighter::SetLineView(std::string_view NewValue, int LineNumber) {
    // SetLine gets a reference to the member, not to a temporary, so the text stays in place until
    // the next SetLineView.
    FViewLine.assign(NewValue);
    SetLine(FViewLine, LineNumber);
}

void TkxCustomHighLighter::SkipToLineEnd() {
    // Relies on Next coming closer to the end with each call; a Next that stands still would loop
    // here for ever.
    while (!GetEol())
        Next();
}

bool TkxCustomHighLighter::ScanPlaces(std::string_view Line, TkxLinePlace From,
                                      TkxPlaceSink& Sink) {
    // A refusal means that the scan cannot start inside a line: the whole line is then scanned
    // from the given range, and Sink is offered no place.
    if (!SetLineFrom(Line.substr(From.Raw), 0, int(From.Raw), From.State)) {
        SetRange(From.State);
        SetLineView(Line, 0);
        SkipToLineEnd();
        return true;
    }
    // Holds the range in which the current token starts. The scanner has already read that token,
    // so GetRange now gives the range after it, which belongs to the next token's start.
    TkxRange before = From.State;
    while (!GetEol()) {
        // Wanted is asked anew for each token, so Sink can move its target on. With tokens at 0, 4
        // and 9 and byte 5 wanted, the place found is 9, with the range left by the token at 4.
        size_t at = size_t(GetTokenPos());
        if (at >= Sink.Wanted() && !Sink.Found({at, before}))
            return false;
        // Must come before Next, which scans the following token and may change the range.
        before = GetRange();
        Next();
    }
    return true;
}

void TkxCustomHighLighter::SkipLines(std::string_view Text, int FirstLine, int Count,
                                     TkxRange* Ends) {
    const char* p = Text.data();
    const char* end = p + Text.size();
    for (int k = 0; k < Count; ++k) {
        const char* lineEnd = p;
        while (lineEnd < end && *lineEnd != '\r' && *lineEnd != '\n')
            ++lineEnd;
        // No SetRange comes between the lines, so each starts in the range the one before it ended
        // in. If Text runs out before Count, the remaining lines are scanned as empty ones and
        // still get their entry in Ends.
        SetLineView(std::string_view(p, size_t(lineEnd - p)), FirstLine + k);
        SkipToLineEnd();
        Ends[k] = GetRange();
        p = lineEnd;
        // Takes one break: a CR, an LF, or a CR together with the LF right after it. A CR LF
        // followed by another LF is thus two breaks with an empty line between them.
        if (p < end && *p++ == '\r' && p < end && *p == '\n')
            ++p;
    }
}

TkxRange TkxCustomHighLighter::SkipLinesFrom(std::string_view, int, TkxRange, TkxRange*) const {
    // A subclass that answers true in CanSkipLinesFrom has to override both this and
    // ScanPlacesFrom, or callers that rely on the answer end up here.
    throw std::logic_error(ClassName() + " keeps its scan state in itself");
}

bool TkxCustomHighLighter::ScanPlacesFrom(std::string_view, TkxLinePlace, TkxPlaceSink&,
                                          TkxRange&) const {
    throw std::logic_error(ClassName() + " keeps its scan state in itself");
}

// Those told of the destruction hear of it after the hooks are gone; unhooking then is
// harmless.
void TkxCustomHighLighter::AddChangeHook(const TNotifyEvent& Event) {
    if (FChangeHooks)
        FChangeHooks->Entry(Event);
}

void TkxCustomHighLighter::RemoveChangeHook(const TNotifyEvent& Event) {
    if (FChangeHooks)
        FChangeHooks->Remove(Event);
}

void TkxCustomHighLighter::AddAttribute(TkxHighLightAttributes* Attr) {
    const std::string& name = Attr->Name();
    // Finds the first entry not below the name: either the same name, or the spot where inserting
    // keeps the list sorted.
    auto it = std::lower_bound(
        FAttributes.begin(), FAttributes.end(), name,
        [](const auto& Entry, const std::string& Name) { return LessNoCase(Entry.first, Name); });
    if (it != FAttributes.end() && SameNoCase(it->first, name)) {
        // Still owned, and freed by the destructor, but out of reach of GetAttribute,
        // HookAttributes and the registry loops.
        FUnlisted.push_back(Attr);
        return;
    }
    FAttributes.insert(it, {name, Attr});
}

void TkxCustomHighLighter::HookAttributes(const TNotifyEvent& Event) {
    // Replaces the handler of the attributes listed so far. One added later is not hooked, so call
    // this after the last AddAttribute.
    for (auto& entry : FAttributes)
        entry.second->OnChange = Event;
}

void TkxCustomHighLighter::AttributeChanged(TObject* Sender) {
    (void)Sender;
    // Has the form of a TNotifyEvent handler, fit for HookAttributes. The hooks do not learn which
    // attribute changed, and one SetStyleBits may run them several times.
    FChangeHooks->CallAll();
}

// ---- the class list --------------------------------------------------------

int THighlighterList::IndexOf(TkxHighlighterClass AClass) const {
    // Classes are compared by the address of their info record, not by name.
    auto it = std::find(FItems.begin(), FItems.end(), AClass);
    return it == FItems.end() ? -1 : int(it - FItems.begin());
}

THighlighterList& HighlighterList() {
    // Being local, the list is built on the first call, so classes can register from static
    // initializers in any order.
    static THighlighterList list;
    return list;
}

void RegisterHighlighter(TkxHighlighterClass AClass) {
    if (HighlighterList().IndexOf(AClass) < 0)
        HighlighterList().Add(AClass);
}

size_t TokenizedBytes(std::string_view Line, size_t Bytes, const TIdentChars& IdentChars) {
    // For "begin procedure x" and Bytes 3, n starts at 11, inside the second word; with letters in
    // IdentChars it moves on to the blank at 15, and the result covers "begin procedure".
    constexpr size_t SymbolBytes = 8;
    size_t n = Bytes + SymbolBytes;
    if (n >= Line.size())
        return Line.size();
    while (n < Line.size() && IdentChars.Contains(static_cast<unsigned char>(Line[n])))
        ++n;
    if (n < Line.size() && ByteType(Line, n) == mbLeadByte)
        ++n;
    return n;
}
