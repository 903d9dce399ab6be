// Reading the selection and moving its ends.
#include <algorithm>

#include "editor/kxCustomEdit.h"

namespace {

bool Before(TPoint A, TPoint B) {
    return A.Y < B.Y || (A.Y == B.Y && A.X < B.X);
}

} // namespace

bool TkxCustomEdit::HasSelection() const {
    if (FSelAnchor.X != FSelActive.X)
        return true;
    return FSelAnchor.Y != FSelActive.Y && FSelectionMode != smColumn;
}

TPoint TkxCustomEdit::SelectionStart() const {
    return Before(FSelActive, FSelAnchor) ? FSelActive : FSelAnchor;
}

TPoint TkxCustomEdit::SelectionEnd() const {
    return Before(FSelActive, FSelAnchor) ? FSelAnchor : FSelActive;
}

TPoint TkxCustomEdit::LimitSelectionPoint(TPoint P) const {
    int line = std::clamp(P.Y, 1, std::max(FLines->Count(), 1));
    int column = std::clamp(P.X, 1, FMaxColumns);
    if (FSelectionMode == smNormal) {
        if (line <= FLines->Count())
            column = std::min(column, int(FLines->Ref(line - 1).size()) + 1);
        else
            column = 1;
    }
    return Point(column, line);
}

void TkxCustomEdit::SetSelectionStart(TPoint Value) {
    TPoint p = LimitSelectionPoint(Value);
    if (HasSelection()) {
        int first = std::min({p.Y, FSelAnchor.Y, FSelActive.Y});
        int last = std::max({p.Y, FSelAnchor.Y, FSelActive.Y});
        FSelAnchor = p;
        FSelActive = p;
        InvalidateLines(first, last);
        StatusChanged({chgSelection});
        return;
    }
    bool changed = !(FSelAnchor == p && FSelActive == p);
    FSelAnchor = p;
    FSelActive = p;
    if (changed)
        StatusChanged({chgSelection});
}

void TkxCustomEdit::SetSelectionEnd(TPoint Value) {
    if (FOptions.Contains(kxeoNoSelection))
        return;
    TPoint p = LimitSelectionPoint(Value);
    if (p == FSelActive)
        return;
    if (FSelectionMode != smColumn || p.X == FSelActive.X) {
        int oldLine = FSelActive.Y;
        FSelActive = p;
        if (!(FSelectionMode == smColumn && FSelAnchor.X == p.X))
            InvalidateLines(oldLine, p.Y);
    } else {
        InvalidateLines(std::min({FSelAnchor.Y, FSelActive.Y, p.Y}),
                        std::max({FSelAnchor.Y, FSelActive.Y, p.Y}));
        FSelActive = p;
    }
    StatusChanged({chgSelection});
}

std::string TkxCustomEdit::GetSelText() const {
    if (!HasSelection())
        return "";
    TPoint s = SelectionStart();
    TPoint e = SelectionEnd();
    auto line = [this](int Y) -> const std::string& { return FLines->Ref(Y - 1); };
    std::string result;
    switch (FSelectionMode) {
    case smNormal: {
        if (s.Y == e.Y) {
            const std::string& text = line(s.Y);
            size_t from = std::min(size_t(s.X - 1), text.size());
            size_t to = std::min(size_t(e.X - 1), text.size());
            return to > from ? text.substr(from, to - from) : std::string();
        }
        const std::string& first = line(s.Y);
        if (size_t(s.X - 1) < first.size())
            result.append(first, size_t(s.X - 1));
        result += "\r\n";
        for (int y = s.Y + 1; y < e.Y; ++y) {
            result += line(y);
            result += "\r\n";
        }
        const std::string& last = line(e.Y);
        result.append(last, 0, std::min(size_t(e.X - 1), last.size()));
        return result;
    }
    case smColumn: {
        size_t left = size_t(std::min(s.X, e.X) - 1);
        size_t right = size_t(std::max(s.X, e.X) - 1);
        result.reserve((right - left + 2) * size_t(e.Y - s.Y + 1));
        for (int y = s.Y; y <= e.Y; ++y) {
            const std::string& text = line(y);
            size_t from = std::min(left, text.size());
            size_t to = std::min(right, text.size());
            result.append(text, from, to - from);
            result.append(right - left - (to - from), ' ');
            if (y != e.Y)
                result += "\r\n";
        }
        return result;
    }
    case smLine:
        for (int y = s.Y; y <= e.Y; ++y) {
            result += line(y);
            if (y != FLines->Count())
                result += "\r\n";
        }
        return result;
    }
    return result;
}

void TkxCustomEdit::SelectAll() {
    SetSelectionStart(Point(1, 1));
    int count = FLines->Count();
    if (count > 0) {
        TPoint end = Point(int(FLines->Ref(count - 1).size()) + 1, count);
        SetSelectionEnd(end);
        SetCaretPoint(end);
    }
    StatusChanged({chgSelection});
}
