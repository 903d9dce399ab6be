/*
 * Keeps gutter marks and bookmark options, and passes their changes on to the editor. A mark asks
 * its editor directly to repaint gutter lines, while the list and the options raise OnChange and
 * leave the reaction to whoever set it. The list owns the marks it holds; a mark in turn looks
 * itself up in the editor's list to learn whether it still belongs there.
 */
#include "editor/kxMarks.h"

#include <algorithm>

#include "editor/kxCustomEdit.h"
#include "platform/ImgList.h"

// ---- TMark -------------------------------------------------------------------

TMark::TMark(TkxCustomEdit* AOwner) : FEdit(AOwner) {}

// A failed lookup is final: FEdit stays null even if the mark enters the list later. Add a mark
// before asking for its editor.
TkxCustomEdit* TMark::Edit() {
    if (FEdit && FEdit->Marks()->IndexOf(this) < 0)
        FEdit = nullptr;
    return FEdit;
}

void TMark::InvalidateOwnLine() {
    if (FVisible && FEdit)
        FEdit->InvalidateGutterLines(FLine, FLine);
}

void TMark::SetLine(int Value) {
    if (FVisible && FEdit) {
        if (FLine > 0)
            FEdit->InvalidateGutterLines(FLine, FLine);
        FLine = Value;
        FEdit->InvalidateGutterLines(FLine, FLine);
    } else {
        FLine = Value;
    }
}

void TMark::SetImageIndex(int Value) {
    FImageIndex = Value;
    InvalidateOwnLine();
}

void TMark::SetVisible(bool Value) {
    if (FVisible == Value)
        return;
    FVisible = Value;
    // InvalidateOwnLine would not do here: it skips hidden marks, so a mark just hidden would stay
    // painted.
    if (FEdit)
        FEdit->InvalidateGutterLines(FLine, FLine);
}

void TMark::SetInternalImage(bool Value) {
    FInternalImage = Value;
    InvalidateOwnLine();
}

// ---- TMarkList ---------------------------------------------------------------

TMarkList::TMarkList(TkxCustomEdit* AOwner) : FOwner(AOwner) {}

TMarkList::~TMarkList() {
    for (TMark* mark : FItems)
        delete mark;
}

// Takes ownership. Enter a mark only once, as the destructor deletes each entry.
void TMarkList::Add(TMark* Mark) {
    FItems.push_back(Mark);
    OnChange(this);
}

// OnChange comes even when Mark was not in the list. Freeing a removed mark is up to the caller.
void TMarkList::Remove(TMark* Mark) {
    FItems.erase(std::remove(FItems.begin(), FItems.end(), Mark), FItems.end());
    OnChange(this);
}

int TMarkList::IndexOf(const TMark* Mark) const {
    auto it = std::find(FItems.begin(), FItems.end(), Mark);
    return it == FItems.end() ? -1 : int(it - FItems.begin());
}

void TMarkList::MarksOnLine(int Line, TMarks& Marks) const {
    Marks.fill(nullptr);
    size_t n = 0;
    for (TMark* mark : FItems) {
        if (mark->Line() != Line)
            continue;
        Marks[n++] = mark;
        // A 17th match would be written past the end of the array.
        if (n == Marks.size())
            break;
    }
}

// ---- TkxBookMarkOpt ------------------------------------------------------------

TkxBookMarkOpt::TkxBookMarkOpt(TkxCustomEdit* AOwner) : FOwner(AOwner) {}

void TkxBookMarkOpt::Assign(TPersistent* Source) {
    auto* other = dynamic_cast<TkxBookMarkOpt*>(Source);
    if (!other) {
        TPersistent::Assign(Source);
        return;
    }
    // The fields are copied directly, not through the setters, so OnChange comes once, after the
    // last of them is in place.
    FBookmarkImages = other->FBookmarkImages;
    // The editor must hear when the list goes, whoever set it first.
    if (FBookmarkImages && FOwner)
        FBookmarkImages->FreeNotification(FOwner);
    FEnableKeys = other->FEnableKeys;
    FGlyphsVisible = other->FGlyphsVisible;
    FLeftMargin = other->FLeftMargin;
    FXoffset = other->FXoffset;
    OnChange(this);
}

void TkxBookMarkOpt::SetBookmarkImages(TImageList* Value) {
    if (FBookmarkImages == Value)
        return;
    FBookmarkImages = Value;
    if (Value && FOwner)
        Value->FreeNotification(FOwner);
    OnChange(this);
}

#define BOOKMARK_SETTER(Setter, Field, Type)                                                       \
    void TkxBookMarkOpt::Setter(Type Value) {                                                      \
        if (Field == Value)                                                                        \
            return;                                                                                \
        Field = Value;                                                                             \
        OnChange(this);                                                                            \
    }

BOOKMARK_SETTER(SetGlyphsVisible, FGlyphsVisible, bool)
BOOKMARK_SETTER(SetLeftMargin, FLeftMargin, int)
BOOKMARK_SETTER(SetXoffset, FXoffset, int)

#undef BOOKMARK_SETTER
