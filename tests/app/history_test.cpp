// The picture's history as a user meets it in the real program, headless:
// whether the picture holds unsaved changes.
#include <gtest/gtest.h>

#include "support/run_program.h"

namespace {

using testing_support::ProgramRun;

TEST(HistoryRun, APictureIsModifiedFromItsFirstStrokeUntilItIsSaved) {
    ProgramRun run;
    const std::string saveAs = "menu File \"Save As\"\nkey BACK 5\ntype kept\nkey SOFT1\n";
    auto result = run.Run(run.DumpTo("start.json") + "key ENTER\nkey RIGHT 3\nkey ENTER\n" + run.DumpTo("drawn.json") +
                          saveAs + "dump DUMP\n");
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_FALSE(run.ReadDump("start.json").Flag("modified"));
    EXPECT_TRUE(run.ReadDump("drawn.json").Flag("modified"));
    EXPECT_FALSE(run.LastDump().Flag("modified"));
    EXPECT_EQ(run.LastDump().Text("documentPath"), "\\My Documents\\My Pictures\\kept.bmp");
}

}  // namespace
