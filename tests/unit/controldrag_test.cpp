// Dragging a control inside the application, on the headless backend: which control hears
// DragOver as the pointer goes, the drop on the one that accepted, and the ways a drag ends
// without one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Controls.h"
#include "platform/Forms.h"
#include "support/HeadlessTest.h"

namespace {

// Any value other than enter and leave is logged as a move.
const char* StateName(TDragState State) {
    switch (State) {
    case dsDragEnter:
        return "enter";
    case dsDragLeave:
        return "leave";
    default:
        return "move";
    }
}

// Two controls side by side in a form: A (the source, 100 x 100 at the left) and B (the
// same at its right). A press on A begins a drag of A.
class ControlDrag : public THeadlessTest {
protected:
    void SetUp() override {
        THeadlessTest::SetUp();
        Form = new TForm(Application);
        Form->SetBounds(0, 0, 300, 100);
        A = Place("A", 0);
        B = Place("B", 100);
        Form->Show();
        // Passing false doesn't start the drag at once: it waits until the pointer has gone far
        // enough from the press.
        A->OnMouseDown = TMouseEvent::FromFunction(
            [this](TObject*, TMouseButton, TShiftState, int, int) { A->BeginDrag(false); });
        // Logged only when a release reaches A as an ordinary one. A release that ends a drag
        // doesn't, so this entry tells the two apart.
        A->OnMouseUp = TMouseEvent::FromFunction(
            [this](TObject*, TMouseButton, TShiftState, int, int) { Seen.push_back("A up"); });
        // X and Y are in A's coordinates even when the target is B, while B's own events count
        // from B's corner, 100 further right.
        A->OnEndDrag = TEndDragEvent::FromFunction([this](TObject*, TObject* Target, int X, int Y) {
            Seen.push_back("A end " + NameOf(Target) + " " + std::to_string(X) + "," +
                           std::to_string(Y));
        });
        // A gets no drag handlers, so it refuses whatever is dragged over it, itself included.
        Listen(B);
        WA = THeadlessBackend::WindowOf(A);
    }
    TCustomControl* Place(const char* Name, int Left) {
        auto* c = new TCustomControl(Form);
        c->SetName(Name);
        c->SetParent(Form);
        c->SetBounds(Left, 0, 100, 100);
        return c;
    }
    // A null target gives a null cast and so reads "none", which is how the logs show a drag
    // without a drop.
    std::string NameOf(TObject* O) const {
        auto* c = dynamic_cast<TComponent*>(O);
        return c ? c->Name() : "none";
    }
    void Listen(TCustomControl* C) {
        C->OnDragOver = TDragOverEvent::FromFunction(
            [this, C](TObject*, TObject* Source, int X, int Y, TDragState State, bool& Accept) {
                Seen.push_back(C->Name() + " " + StateName(State) + " " + NameOf(Source) + " " +
                               std::to_string(X) + "," + std::to_string(Y));
                // Read at each event, so a test can change the answer between drags.
                Accept = Accepts;
            });
        C->OnDragDrop = TDragDropEvent::FromFunction([this, C](TObject*, TObject*, int X, int Y) {
            Seen.push_back(C->Name() + " drop " + std::to_string(X) + "," + std::to_string(Y));
        });
    }

    TForm* Form = nullptr;
    TCustomControl* A = nullptr;
    TCustomControl* B = nullptr;
    THeadlessWindow* WA = nullptr;
    std::vector<std::string> Seen;
    bool Accepts = true;
};

using TLog = std::vector<std::string>;

} // namespace

TEST_F(ControlDrag, TheControlUnderThePointerHearsTheDragAndTakesTheDrop) {
    WA->MouseDown(mbLeft, 10, 10);
    WA->MouseMove(12, 10);
    EXPECT_TRUE(Seen.empty()) << "not before the drag distance";
    WA->MouseMove(14, 10);
    EXPECT_EQ(WA->Cursor(), crNoDrop) << "A has no OnDragOver and takes nothing";
    WA->MouseMove(150, 50);
    EXPECT_EQ(WA->Cursor(), crDrag) << "B accepts";
    EXPECT_TRUE(WA->Captured);
    WA->MouseUp(mbLeft, 160, 40);
    // Entering B gives an enter and a move at the same point: 150 in A is 50 in B. The release at
    // 160,40 sends one more move, then the drop at 60,40, and no leave.
    EXPECT_EQ(Seen, (TLog{"B enter A 50,50", "B move A 50,50", "B move A 60,40", "B drop 60,40",
                          "A end B 160,40"}));
    EXPECT_FALSE(A->Dragging());
    EXPECT_FALSE(WA->Captured);
    EXPECT_EQ(WA->Cursor(), A->GetCursor());
}

TEST_F(ControlDrag, ADragEndsWithoutADropWhenNothingTakesIt) {
    // A refused release still sends its move before the leave. Outside the window there is no such
    // move: the leave repeats the last point in B, 50,50, while the end reports the real release,
    // 150,400. Esc ends the drag at the last pointer position, and the later release then goes to
    // A as a normal one.
    struct {
        const char* Name;
        bool Accepts;
        bool Escape;
        TPoint Release;
        TLog Want;
    } cases[] = {
        {"B refuses",
         false,
         false,
         {150, 50},
         {"B enter A 50,50", "B move A 50,50", "B move A 50,50", "B leave A 50,50",
          "A end none 150,50"}},
        {"Esc",
         true,
         true,
         {150, 50},
         {"B enter A 50,50", "B move A 50,50", "B leave A 50,50", "A end none 150,50", "A up"}},
        {"out of the window",
         true,
         false,
         {150, 400},
         {"B enter A 50,50", "B move A 50,50", "B leave A 50,50", "A end none 150,400"}},
    };
    for (const auto& c : cases) {
        // All rows share one form, so each drag must be fully over before the next press; the
        // checks for Dragging and Captured below confirm it.
        Seen.clear();
        Accepts = c.Accepts;
        WA->MouseDown(mbLeft, 10, 10);
        WA->MouseMove(150, 50);
        if (c.Escape)
            WA->PressKey(VK_ESCAPE);
        WA->MouseUp(mbLeft, c.Release.X, c.Release.Y);
        EXPECT_EQ(Seen, c.Want) << c.Name;
        EXPECT_FALSE(A->Dragging()) << c.Name;
        EXPECT_FALSE(WA->Captured) << c.Name;
    }
}

TEST_F(ControlDrag, AReleaseBeforeTheDragStartsOrALostCaptureEndIt) {
    WA->MouseDown(mbLeft, 10, 10);
    // Two pixels across and one down are too few to start the drag, yet OnEndDrag still comes,
    // with no target, and A hears no mouse up.
    WA->MouseUp(mbLeft, 12, 11);
    EXPECT_EQ(Seen, (TLog{"A end none 12,11"})) << "nothing was dragged over";

    Seen.clear();
    WA->MouseDown(mbLeft, 10, 10);
    WA->MouseMove(150, 50);
    // Losing the capture ends the drag without any release: B gets its leave, and the end carries
    // the last known position.
    WA->LoseCapture();
    EXPECT_EQ(Seen,
              (TLog{"B enter A 50,50", "B move A 50,50", "B leave A 50,50", "A end none 150,50"}));
    EXPECT_FALSE(A->Dragging());
}

TEST_F(ControlDrag, ATargetThatGoesMidwayIsForgotten) {
    WA->MouseDown(mbLeft, 10, 10);
    WA->MouseMove(150, 50);
    // B is the current target at this moment, so the drag must let go of its pointer or the
    // release would reach a destroyed control.
    delete B;
    // Cleared after the deletion, so that the log holds only what the release causes: an end
    // without target, and no leave or drop for B.
    Seen.clear();
    WA->MouseUp(mbLeft, 150, 50);
    EXPECT_EQ(Seen, (TLog{"A end none 150,50"}));
}
