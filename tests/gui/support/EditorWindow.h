// A form holding one editor, shown in a real Qt window, for the GUI tests of the editor's
// input.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QTest>
#include <string>

#include "editor/kxCustomEdit.h"
#include "highlighters/UnrealScriptParser2.h"
#include "platform/Forms.h"
#include "platform/qt/QtWindows.h"

// The editor is created with the form as both owner and parent; alClient makes it fill the client
// area, so the size given to the form decides the size of the text area.
class TEditorWindow : public TForm {
public:
    explicit TEditorWindow(TComponent* AOwner) : TForm(AOwner) {
        Editor = new TkxCustomEdit(this);
        Editor->SetParent(this);
        Editor->Align = alClient;
        SetActiveControl(Editor);
    }
    TkxCustomEdit* Editor;
};

// An editor that colours UnrealScript black on white, comments red, in a 16-pixel font: what
// its pixels show tells the colours apart.
class THighlightedEditorWindow : public TForm {
public:
    explicit THighlightedEditorWindow(TComponent* AOwner) : TForm(AOwner) {
        Parser = new TUnrealScriptParser2(this);
        for (int i = 0; i < Parser->GetAttributeCount(); ++i) {
            Parser->GetAttribute(i)->SetForeground(clBlack);
            Parser->GetAttribute(i)->SetBackground(clWhite);
        }
        Parser->CommentAttri->SetForeground(clRed);
        Editor = new TkxCustomEdit(this);
        Editor->SetParent(this);
        Editor->Align = alClient;
        Editor->SetColor(clWhite);
        Editor->Font()->SetHeight(-16);
        Editor->SetHighLighter(Parser);
    }
    TUnrealScriptParser2* Parser;
    TkxCustomEdit* Editor;
};

// Shows Form, waits until it is exposed, and finds the viewport Editor paints in.
inline void ShowEditorForm(TForm* Form, TkxCustomEdit* Editor, QWidget*& Viewport) {
    Form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(QtWidgetOf(Form)));
    auto* area = qobject_cast<QAbstractScrollArea*>(QtWidgetOf(Editor));
    ASSERT_NE(area, nullptr);
    Viewport = area->viewport();
    QCoreApplication::processEvents();
}

// Frees every form of the test and what Qt deletes later.
inline void DestroyEditorForms() {
    Application->DestroyComponents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class TQtEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        Form = new TEditorWindow(Application);
        Form->SetClientSize(640, 400);
        Edit = Form->Editor;
        ASSERT_NO_FATAL_FAILURE(ShowEditorForm(Form, Edit, Viewport));
    }
    void TearDown() override { DestroyEditorForms(); }
    // The left half of a text cell (column, line) in the viewport.
    QPoint At(int Column, int Line) const {
        return QPoint((Column - 1) * Edit->CellWidth() + Edit->TextOrigin() + 1,
                      (Line - Edit->TopLine()) * Edit->LineHeight() + 2);
    }
    std::string Lines() const {
        std::string s;
        for (int i = 0; i < Edit->LineCount(); ++i)
            s += (i ? "|" : "") + Edit->Lines()->Get(i);
        return s;
    }

    TEditorWindow* Form = nullptr;
    TkxCustomEdit* Edit = nullptr;
    QWidget* Viewport = nullptr;
};
