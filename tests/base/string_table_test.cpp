#include "base/string_table.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(FormatString, FillsEachKindOfPlaceholderWithPlainText) {
    EXPECT_EQ(FormatString(kIdsTankNumber, 3), "Tank 3");
    EXPECT_EQ(FormatString(kIdsUsingEngine, "1.4.0"),
              "Using the Zevodu report engine version 1.4.0.");
    EXPECT_EQ(FormatString(kIdsSaveChangesTo, "/jobs/100%d.usr"),
              "Save changes to /jobs/100%d.usr?");
    // A text without a placeholder is left whole.
    EXPECT_EQ(FormatString(kIdsReady, "x"), "Ready");
}

}  // namespace
}  // namespace zv
