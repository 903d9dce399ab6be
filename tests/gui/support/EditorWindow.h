// A form holding one editor, shown in a real Qt window, for the GUI tests of the editor's
// input.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QTest>
#include <string>

#include "editor/kxCustomEdit.h"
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

class TQtEditorTest : public ::testing::Test {
protected:
    // A failed assertion here ends only SetUp. Edit is set only after the window is exposed, and
    // Viewport only once the editor's widget proves to be a scroll area.
    void SetUp() override {
        Form = new TEditorWindow(Application);
        Form->SetClientSize(640, 400);
        Form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(QtWidgetOf(Form)));
        Edit = Form->Editor;
        auto* area = qobject_cast<QAbstractScrollArea*>(QtWidgetOf(Edit));
        ASSERT_NE(area, nullptr);
        Viewport = area->viewport();
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        Application->DestroyComponents();
        // Delivers pending deleteLater requests now, so no widget of this test lives on into the
        // next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The left half of a text cell (column, line) in the viewport.
    QPoint At(int Column, int Line) const {
        // Columns count from 1 and lines from the top line in view. With cells 8 pixels wide,
        // column 5 starts 4 * 8 = 32 pixels right of the text origin, and the 1 added puts the
        // point inside the cell.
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
