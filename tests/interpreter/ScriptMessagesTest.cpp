// Messages passed on unprefixed (run-time reports, library refusals) each end
// their line, so that the next message starts on a line of its own.
#include <string>

#include "FrontEndTestSupport.h"

using namespace interp;

namespace {

using ScriptMessagesTest = FrontEndFixture;

TEST_F(ScriptMessagesTest, EveryPostedMessageEndsItsLine) {
    const std::string long_text(2000, 'a');
    const struct {
        std::string posted;
        std::string delivered;
    } cases[] = {
        {"Illegal division by zero", "Illegal division by zero\n"},
        {"READ attempted beyond allowed access area\n", "READ attempted beyond allowed access area\n"},
        {"two\nlines", "two\nlines\n"},
        {"", ""},
        // Cut to the 1024-byte buffer: the last character gives way to the
        // line end.
        {long_text, std::string(1022, 'a') + "\n"},
    };
    for (const auto& c : cases) {
        messages().clear();
        post_message("%s", c.posted.c_str());
        EXPECT_EQ(c.delivered, messages()) << c.posted.substr(0, 40);
    }
}

}  // namespace
