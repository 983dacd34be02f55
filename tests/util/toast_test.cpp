/*
 * Checks how long a toast stays up, which kind it gets and which messages are not shown at all. A
 * recording sink takes the place of the screen, and the tests read back what reached it.
 */
#include "support/recording_toast_sink.h"

#include <gtest/gtest.h>

using namespace pos;
using namespace std::chrono_literals;

TEST(Toast, WordCountDecidesTheDurationInBothDirections)
{
    struct Case
    {
        QString message;
        int duration;
        std::chrono::milliseconds expected;
    };
    // Up to ten words keep the requested seconds. From eleven on the time is 5 s whatever was
    // asked, so 3 grows and 10 shrinks.
    const QList<Case> cases{
        {"one two three four five six seven eight nine ten", 3, 3s},
        {"one two three four five six seven eight nine ten eleven", 3, 5s},
        {"a b c d e f g h i j k l", 10, 5s},
        {"a b c d", 10, 10s},
        // Two spaces in a row make an extra, empty word.
        {"a b c d e f g h i  j", 3, 5s},
        {"", 3, 3s},
    };
    for (const Case &c : cases) {
        // A fresh sink for each case, in place before the call, so index 0 is this case's toast.
        test::RecordingToastSink sink;
        toast(c.message, c.duration);
        ASSERT_EQ(sink.shown().size(), 1) << c.message.toStdString();
        EXPECT_EQ(sink.shown()[0].duration, c.expected) << c.message.toStdString();
        EXPECT_EQ(sink.shown()[0].toast.message, c.message);
    }
}

TEST(Toast, KindFollowsIsSuccessAndClosedScreenReportsAreDropped)
{
    test::RecordingToastSink sink;
    toast("ok", 3, true);
    toast("bad");
    toast("Error: setState() called after dispose(): _State#1");
    ASSERT_EQ(sink.shown().size(), 2);
    EXPECT_EQ(sink.shown()[0].toast.type, CustomToastType::success);
    EXPECT_EQ(sink.shown()[1].toast.type, CustomToastType::error);

    // Called directly, the given time stands: twelve words still get 7 s.
    showCustomToast({CustomToastType::success, "one two three four five six seven eight nine ten eleven twelve"}, 7s);
    EXPECT_EQ(sink.shown().last().duration, 7s);
}
