// Dragging a control inside the application: the source's mouse moves find the control
// under the pointer and ask it (DragOver); the release drops on it when it accepted.
#include <cstdlib>
#include <optional>

#include "platform/Controls.h"

namespace {

struct TDrag {
    TWinControl* Source = nullptr;
    bool Started = false;
    int Threshold = 0;
    TPoint StartPos;
    // The control under the pointer, and the point in its client area.
    TWinControl* Target = nullptr;
    TPoint TargetPos;
    bool Accepted = false;
    // Where the source last saw the pointer.
    TPoint LastPos;
};

std::optional<TDrag>& CurrentDrag() {
    static std::optional<TDrag> drag;
    return drag;
}

bool Contains(const TControl* Control, TPoint P) {
    return P.X >= 0 && P.Y >= 0 && P.X < Control->ClientWidth() && P.Y < Control->ClientHeight();
}

// The deepest visible control of Container holding P (in Container's client area), with P
// made the control's own; Container itself when no child holds it.
TWinControl* ControlAt(TWinControl* Container, TPoint& P) {
    const auto& children = Container->Controls();
    // The last child lies on top.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* child = dynamic_cast<TWinControl*>(*it);
        if (!child || !child->Visible || !child->HandleAllocated())
            continue;
        TPoint local = Point(P.X - child->GetLeft(), P.Y - child->GetTop());
        if (local.X >= 0 && local.Y >= 0 && local.X < child->GetWidth() &&
            local.Y < child->GetHeight()) {
            P = local;
            return ControlAt(child, P);
        }
    }
    return Container;
}

// The control under a point of the source's client area, and the point in its own.
TWinControl* TargetAt(TWinControl* Source, TPoint& P) {
    if (Contains(Source, P))
        return Source;
    TWinControl* top = Source->TopLevel();
    for (TControl* c = Source; c && c != top; c = c->Parent()) {
        P.X += c->GetLeft();
        P.Y += c->GetTop();
    }
    if (!Contains(top, P))
        return nullptr;
    return ControlAt(top, P);
}

} // namespace

void TWinControl::BeginDrag(bool Immediate, int Threshold) {
    if (CurrentDrag())
        return;
    TDrag drag;
    drag.Source = this;
    drag.Threshold = Threshold >= 0 ? Threshold : (FPeer ? FPeer->DragThreshold().X : 4);
    drag.StartPos = FMousePos;
    drag.LastPos = FMousePos;
    CurrentDrag() = drag;
    SetMouseCapture(true);
    if (Immediate)
        DragMouseMove(FMousePos.X, FMousePos.Y);
}

bool TWinControl::Dragging() const {
    return CurrentDrag() && CurrentDrag()->Source == this;
}

bool TWinControl::DragMouseMove(int X, int Y) {
    if (!Dragging())
        return false;
    TDrag& drag = *CurrentDrag();
    drag.LastPos = Point(X, Y);
    if (!drag.Started) {
        if (std::abs(X - drag.StartPos.X) < drag.Threshold &&
            std::abs(Y - drag.StartPos.Y) < drag.Threshold)
            return true;
        drag.Started = true;
    }
    TPoint p = Point(X, Y);
    TWinControl* target = TargetAt(this, p);
    bool accept = false;
    // A control the pointer leaves hears so; one it enters hears that before the move.
    if (target != drag.Target) {
        if (TWinControl* old = drag.Target) {
            drag.Target = nullptr;
            old->DragOver(this, drag.TargetPos.X, drag.TargetPos.Y, dsDragLeave, accept);
        }
        if (!Dragging())
            return true;
        CurrentDrag()->Target = target;
        if (target)
            target->DragOver(this, p.X, p.Y, dsDragEnter, accept);
    }
    if (!Dragging())
        return true;
    accept = false;
    if (target)
        target->DragOver(this, p.X, p.Y, dsDragMove, accept);
    if (!Dragging())
        return true;
    CurrentDrag()->TargetPos = p;
    CurrentDrag()->Accepted = target && accept;
    if (FPeer)
        FPeer->SetCursor(target && accept ? target->DragCursor : crNoDrop);
    return true;
}

bool TWinControl::DragMouseUp(int X, int Y) {
    if (!Dragging())
        return false;
    DragMouseMove(X, Y);
    if (Dragging())
        EndDrag(true);
    return true;
}

bool TWinControl::DragKey(uint16_t Key, bool Down) {
    if (!CurrentDrag())
        return false;
    TWinControl* source = CurrentDrag()->Source;
    if (Key == VK_ESCAPE && Down) {
        source->EndDrag(false);
        return true;
    }
    // The cursor may show copying or moving: the target is asked again.
    if (Key == VK_CONTROL || Key == VK_SHIFT) {
        TPoint at = CurrentDrag()->LastPos;
        if (CurrentDrag()->Started)
            source->DragMouseMove(at.X, at.Y);
        return true;
    }
    return false;
}

void TWinControl::EndDrag(bool Drop) {
    if (!Dragging())
        return;
    TDrag drag = *CurrentDrag();
    CurrentDrag().reset();
    // The source's window shows its own cursor again and lets the mouse go.
    if (FPeer)
        FPeer->SetCursor(GetCursor());
    SetMouseCapture(false);
    bool dropped = Drop && drag.Started && drag.Target && drag.Accepted;
    if (drag.Started && drag.Target) {
        if (dropped) {
            drag.Target->DragDrop(this, drag.TargetPos.X, drag.TargetPos.Y);
        } else {
            bool accept = false;
            drag.Target->DragOver(this, drag.TargetPos.X, drag.TargetPos.Y, dsDragLeave, accept);
        }
    }
    DoEndDrag(dropped ? drag.Target : nullptr, drag.LastPos.X, drag.LastPos.Y);
}

void TWinControl::ForgetDrag() {
    auto& drag = CurrentDrag();
    if (!drag)
        return;
    if (drag->Source == this)
        drag.reset();
    else if (drag->Target == this)
        drag->Target = nullptr;
}
