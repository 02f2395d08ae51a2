// One Session playing several streams in turn (as the fuzz targets and any
// embedding program do): a run that stopped at a failure must not swallow
// the first line of the next (found by the fuzz target "settings").
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "Session.h"

namespace {

TEST(SessionReuse, ARunAfterAFailedOneStartsAtItsOwnFirstLine) {
    std::ostringstream out, err;
    qvsim::Session session(out, err);
    int statuses[3];
    const char* lines[] = {"boot", "softkey 0x1 Snooze", "start AppArgCheckRun"};
    for (int i = 0; i < 3; ++i) {
        std::istringstream in(lines[i]);
        statuses[i] = session.Run(in);
    }
    EXPECT_EQ(statuses[0], qvsim::kExitOk);
    EXPECT_EQ(statuses[1], qvsim::kExitExpectFailed);  // no such bubble
    EXPECT_EQ(statuses[2], qvsim::kExitOk);
    EXPECT_NE(out.str().find("Previous instance exists, exit"), std::string::npos) << out.str();
}

}  // namespace
