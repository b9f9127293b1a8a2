// The editor's history of its picture: undo and redo of every kind of step,
// byte for byte, within the history's depth and budget; whether the picture
// is modified against its file, and the count by which a copy of it can
// tell it is stale.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "editor/canvas_editor.h"
#include "editor_fixture.h"

namespace {

using editor_test::EditorFixture;
using editor_test::WritePicture;

constexpr char16_t kFile[] = u"\\My Documents\\kept.bmp";
constexpr char16_t kOther[] = u"\\My Documents\\other.bmp";

// What undo must bring back: the picture's bytes, its size and document.
struct PictureState {
    std::vector<uint8_t> bytes;
    int width;
    int height;
    std::u16string path;
    int type;
    bool operator==(const PictureState&) const = default;
};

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

    void ClearHeldSelection() {
        HoldSelection();
        ASSERT_EQ(editor().ClearSelection(), 1);
    }

    // The held selection copied and floating as the paste block.
    void FloatHeldSelection() {
        HoldSelection();
        ASSERT_EQ(editor().CopySelection(), 1);
        editor().SetPasteMode(true);
    }

    PictureState State() {
        CSurfaceRows rows(editor().picture);
        PictureState state{{}, editor().picture.width, editor().picture.height, u"", own().documentType};
        if (rows.block.bits)
            state.bytes.assign(rows.block.bits,
                               rows.block.bits + static_cast<size_t>(rows.block.bytesPerRow) * rows.block.height);
        if (LPCWSTR wide = own().documentPath.GetWide()) state.path = wide;
        return state;
    }

    void SaveToFile() {
        own().documentPath.AssignWide(kFile);
        ASSERT_EQ(editor().Save(), CCanvasEditor::kDocumentDone);
    }
};

TEST_F(HistoryTest, UndoAndRedoBringBackEveryStepByteForByte) {
    WritePicture(kOther, 70, 130, false);
    editor().SetCursorWrap(true);
    const struct {
        const char* what;
        std::function<void()> step;
    } steps[] = {
        {"a dot", [&] { Stroke(0); }},
        {"a wide stroke over the left edge, wrapping",
         [&] {
             editor().picture.penWidth = 7;
             editor().picture.penColor = RGB(200, 10, 30);
             own().cursorX = 2;
             Stroke(-6);
         }},
        {"an eraser stroke down and across",
         [&] {
             editor().SelectTool(kToolEraser);
             editor().picture.penWidth = 8;
             editor().SetActive(true);
             for (int i = 0; i < 12; ++i) editor().MoveCursor(3, 2);
             editor().SetActive(false);
         }},
        {"a stylus drag with a thin pen",
         [&] {
             editor().SelectTool(kToolPen);
             editor().picture.penWidth = 1;
             editor().StylusDown(10, 10);
             editor().StylusMove(90, 70);
             editor().StylusMove(40, 5);
             editor().StylusUp(41, 6);
         }},
        {"Clear", [&] { ClearHeldSelection(); }},
        {"a paste reaching past the corner",
         [&] {
             FloatHeldSelection();
             editor().MoveCursor(95 - own().cursorX, 77 - own().cursorY);
             ASSERT_EQ(editor().CommitPaste(), 1);
         }},
        {"a picture handed in", [&] { ASSERT_EQ(editor().OpenPath(CTextString(kOther)), 0); }},
        {"a stroke on it",
         [&] {
             editor().SelectTool(kToolPen);
             editor().picture.penWidth = 3;
             Stroke(25);
         }},
    };
    own().documentPath.AssignWide(kFile);
    own().documentType = 1;
    std::vector<PictureState> states = {State()};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.step();
        states.push_back(State());
        ASSERT_NE(states.back(), states[states.size() - 2]);
    }
    const int count = static_cast<int>(std::size(steps));
    ASSERT_EQ(editor().Snapshot().undoSteps, count);
    for (int i = count - 1; i >= 0; --i) {
        SCOPED_TRACE(steps[i].what);
        ASSERT_EQ(editor().Undo(), 1);
        EXPECT_EQ(State(), states[static_cast<size_t>(i)]);
    }
    EXPECT_EQ(editor().Undo(), 0);
    EXPECT_EQ(editor().Snapshot().redoSteps, count);
    for (int i = 1; i <= count; ++i) {
        SCOPED_TRACE(steps[i - 1].what);
        ASSERT_EQ(editor().Redo(), 1);
        EXPECT_EQ(State(), states[static_cast<size_t>(i)]);
    }
    EXPECT_EQ(editor().Redo(), 0);
}

TEST_F(HistoryTest, ANewStepDropsWhatCouldBeDoneAgainAndUndoEndsAStrokeUnderWay) {
    const PictureState blank = State();
    Stroke(5);
    Stroke(-5);
    ASSERT_EQ(editor().Undo(), 1);
    ASSERT_EQ(editor().Snapshot().redoSteps, 1);
    editor().SetActive(true);
    editor().MoveCursor(0, 9);
    EXPECT_EQ(editor().Snapshot().redoSteps, 0);
    ASSERT_EQ(editor().Undo(), 1);
    EXPECT_EQ(editor().active, 0);
    ASSERT_EQ(editor().Undo(), 1);
    EXPECT_EQ(State(), blank);
    EXPECT_EQ(editor().Snapshot().undoSteps, 0);
    EXPECT_EQ(editor().Snapshot().redoSteps, 2);
}

TEST_F(HistoryTest, UndoingBackToTheSavedPictureMakesItUnmodifiedAndAStrokeGoingOnAfterASaveIsAStepOfItsOwn) {
    Stroke(4);
    SaveToFile();
    Stroke(6);
    ASSERT_TRUE(editor().IsModified());
    ASSERT_EQ(editor().Undo(), 1);
    EXPECT_FALSE(editor().IsModified());
    ASSERT_EQ(editor().Undo(), 1);
    EXPECT_TRUE(editor().IsModified());
    ASSERT_EQ(editor().Redo(), 1);
    EXPECT_FALSE(editor().IsModified());

    editor().SetActive(true);
    editor().MoveCursor(3, 0);
    SaveToFile();
    editor().MoveCursor(3, 0);
    EXPECT_TRUE(editor().IsModified());
    editor().SetActive(false);
    ASSERT_EQ(editor().Undo(), 1);
    EXPECT_FALSE(editor().IsModified());

    // A picture brought in as unsaved work has no saved state to go back to.
    editor().MarkModified();
    Stroke(2);
    ASSERT_EQ(editor().Undo(), 1);
    EXPECT_TRUE(editor().IsModified());
}

TEST_F(HistoryTest, UndoOfAPictureHandedInBringsBackTheDocumentAndItsSavedState) {
    SaveToFile();
    WritePicture(kOther, 30, 20, false);
    ASSERT_EQ(editor().OpenPath(CTextString(kOther)), 0);
    Stroke(3);
    ASSERT_TRUE(editor().IsModified());
    ASSERT_EQ(editor().Undo(), 1);
    EXPECT_FALSE(editor().IsModified());
    ASSERT_EQ(editor().Undo(), 1);
    EXPECT_FALSE(editor().IsModified());
    EXPECT_EQ(State().path, kFile);
    EXPECT_EQ(State().width, 100);
    ASSERT_EQ(editor().Redo(), 1);
    EXPECT_EQ(State().path, u"");
    EXPECT_EQ(State().width, 30);
}

TEST_F(HistoryTest, UndoStopsAtAPictureBroughtBackAsUnsavedWork) {
    Stroke(4);
    ASSERT_EQ(editor().RestoreDocument(CreateBlankBitmap(60, 40), CTextString(kFile), 1), 0);
    EXPECT_EQ(editor().Snapshot().undoSteps, 0);
    const PictureState restored = State();
    Stroke(2);
    ASSERT_EQ(editor().Undo(), 1);
    EXPECT_EQ(editor().Undo(), 0);
    EXPECT_EQ(State(), restored);
    EXPECT_TRUE(editor().IsModified());
    // No file holds it yet: Save writes it.
    SaveToFile();
    ASSERT_EQ(editor().OpenPath(CTextString(kFile)), 0);
    EXPECT_EQ(editor().picture.width, 60);
}

TEST_F(HistoryTest, AThousandStrokesCanBeTakenBackAndAStrokeKeepsOnlyTheSquaresItCrossed) {
    constexpr int kSteps = 1000;
    const PictureState blank = State();
    for (int i = 0; i < kSteps; ++i) Stroke(i % 2 ? 3 : -3);
    EXPECT_EQ(editor().Snapshot().undoSteps, kSteps);
    for (int i = 0; i < kSteps; ++i) ASSERT_EQ(editor().Undo(), 1);
    EXPECT_EQ(State(), blank);

    ASSERT_EQ(editor().NewPicture(4000, 3000), 0);
    editor().ClearHistory();
    Stroke(20);
    const size_t square = CUndoHistory::kTileSize * CUndoHistory::kTileSize * 3;
    EXPECT_LE(own().history.Bytes(), 4 * square + 1024);
}

TEST_F(HistoryTest, TheHistoryStaysWithinItsBudgetDroppingTheOldestAndLosesAStepTooLargeForIt) {
    // A whole 4000 x 3000 picture is 36 MB: two such steps are more than the budget.
    ASSERT_EQ(editor().NewPicture(4000, 3000), 0);
    editor().picture.penWidth = 5;
    Stroke(3);
    std::vector<PictureState> states;
    for (int i = 0; i < 2; ++i) {
        HoldSelection();
        editor().MoveCursor(-own().cursorX, -own().cursorY);
        own().anchorX = 10000;
        own().anchorY = 10000;
        ASSERT_EQ(editor().ClearSelection(), 1);
        states.push_back(State());
        editor().SelectTool(kToolPen);
        Stroke(2);
        states.push_back(State());
        EXPECT_LE(own().history.Bytes(), CUndoHistory::kBudgetBytes);
    }
    // Kept: the first Clear's stroke, the second Clear, its stroke.
    EXPECT_EQ(editor().Snapshot().undoSteps, 3);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(editor().Undo(), 1);
    EXPECT_EQ(editor().Undo(), 0);
    EXPECT_EQ(State(), states[0]);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(editor().Redo(), 1);
    EXPECT_EQ(State(), states[3]);

    // 4000 x 5550 is 63.5 MiB: a Clear of it is more than the steps together
    // may hold, so the stroke before it goes, but as the newest step it stays.
    ASSERT_EQ(editor().NewPicture(4000, 5550), 0);
    editor().ClearHistory();
    Stroke(3);
    HoldSelection();
    editor().MoveCursor(-own().cursorX, -own().cursorY);
    own().anchorX = 10000;
    own().anchorY = 10000;
    ASSERT_EQ(editor().ClearSelection(), 1);
    EXPECT_EQ(editor().Snapshot().undoSteps, 1);
    EXPECT_GT(own().history.Bytes(), CUndoHistory::kBudgetBytes);
    EXPECT_LE(own().history.Bytes(), CUndoHistory::kStepLimitBytes);

    // 5000 x 5000 is 75 MB: a Clear of it cannot be kept, nor can what came before.
    ASSERT_EQ(editor().NewPicture(5000, 5000), 0);
    editor().ClearHistory();
    Stroke(3);
    HoldSelection();
    own().anchorX = 10000;
    own().anchorY = 10000;
    ASSERT_EQ(editor().ClearSelection(), 1);
    EXPECT_EQ(editor().Snapshot().undoSteps, 0);
    EXPECT_EQ(own().history.Bytes(), 0u);
    EXPECT_TRUE(editor().IsModified());
}

TEST_F(HistoryTest, EveryKindOfChangeModifiesAndMovesTheCountAndSavingOrOpeningClearsIt) {
    EXPECT_FALSE(editor().IsModified());
    SaveToFile();
    EXPECT_FALSE(editor().IsModified());
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"a stroke", [&] { Stroke(4); }},
        {"Clear", [&] { ClearHeldSelection(); }},
        {"a committed paste",
         [&] {
             FloatHeldSelection();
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
