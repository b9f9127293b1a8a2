// The editor's history of its picture: whether it is modified against its
// file, and the count by which a copy of it can tell it is stale.
#include <gtest/gtest.h>

#include <functional>

#include "editor/canvas_editor.h"
#include "editor_fixture.h"
#include "imagefile/bmp_file.h"

namespace {

using editor_test::EditorFixture;

constexpr char16_t kFile[] = u"\\My Documents\\kept.bmp";

class HistoryTest : public EditorFixture {
protected:
    void SetUp() override {
        SetUpEditor(240, 200, 100, 80);
        editor().SelectTool(kToolPen);
    }

    void Stroke(int dx) {
        editor().SetActive(true);
        editor().MoveCursor(dx, 0);
        editor().SetActive(false);
    }

    void HoldSelection() {
        editor().SelectTool(kToolSelection);
        editor().SetActive(true);
        editor().MoveCursor(5, 5);
    }

    void SaveToFile() {
        own().documentPath.AssignWide(kFile);
        ASSERT_EQ(editor().Save(), CCanvasEditor::kDocumentDone);
    }
};

TEST_F(HistoryTest, EveryKindOfChangeModifiesAndMovesTheCountAndSavingOrOpeningClearsIt) {
    EXPECT_FALSE(editor().IsModified());
    SaveToFile();
    EXPECT_FALSE(editor().IsModified());
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"a stroke", [&] { Stroke(4); }},
        {"Clear", [&] {
             HoldSelection();
             ASSERT_EQ(editor().ClearSelection(), 1);
         }},
        {"a committed paste", [&] {
             HoldSelection();
             ASSERT_EQ(editor().CopySelection(), 1);
             editor().SetPasteMode(true);
             ASSERT_EQ(editor().CommitPaste(), 1);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const unsigned long before = editor().ChangeCount();
        c.change();
        EXPECT_TRUE(editor().IsModified());
        EXPECT_NE(editor().ChangeCount(), before);
        SaveToFile();
        EXPECT_FALSE(editor().IsModified());
    }

    Stroke(3);
    const unsigned long beforeOpen = editor().ChangeCount();
    ASSERT_EQ(editor().OpenPath(CTextString(kFile)), CCanvasEditor::kDocumentDone);
    EXPECT_FALSE(editor().IsModified());
    EXPECT_NE(editor().ChangeCount(), beforeOpen);
}

TEST_F(HistoryTest, EachSegmentOfAStrokeMovesTheCountAndLookingDoesNot) {
    editor().SetActive(true);
    unsigned long count = editor().ChangeCount();
    for (int i = 0; i < 3; ++i) {
        editor().MoveCursor(2, 1);
        EXPECT_NE(editor().ChangeCount(), count);
        count = editor().ChangeCount();
    }
    editor().SetActive(false);
    editor().MoveCursor(5, 5);
    editor().SelectTool(kToolEraser);
    HoldSelection();
    ASSERT_EQ(editor().CopySelection(), 1);
    EXPECT_EQ(editor().ChangeCount(), count);
}

TEST_F(HistoryTest, APictureMarkedModifiedStaysSoUntilSaved) {
    editor().MarkModified();
    EXPECT_TRUE(editor().IsModified());
    Stroke(2);
    EXPECT_TRUE(editor().IsModified());
    SaveToFile();
    EXPECT_FALSE(editor().IsModified());
}

}  // namespace
