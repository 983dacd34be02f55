/*
 * Walks one UserActivityProvider down from 300 seconds: the stored value follows the calls, while
 * changed() stays silent for a call given false and after dispose().
 */
#include "provider/user_activity.h"

#include <gtest/gtest.h>

namespace pos {
namespace {

TEST(UserActivityProvider, NotifiesEachChangeUnlessToldNotTo)
{
    UserActivityProvider activity;
    int notifications = 0;
    QObject::connect(&activity, &UserActivityProvider::changed, [&] { ++notifications; });
    EXPECT_EQ(activity.remainingSeconds(), 0);

    activity.changeRemainingSeconds(300);
    EXPECT_EQ(activity.remainingSeconds(), 300);
    EXPECT_EQ(notifications, 1);

    activity.changeRemainingSeconds(299, false);
    EXPECT_EQ(activity.remainingSeconds(), 299);
    EXPECT_EQ(notifications, 1);

    activity.changeRemainingSeconds(298);
    EXPECT_EQ(notifications, 2);

    activity.dispose();
    // The value still drops from 298 to 0, so dispose() ends the notifications without freezing
    // the state.
    activity.changeRemainingSeconds(0);
    EXPECT_EQ(activity.remainingSeconds(), 0);
    EXPECT_EQ(notifications, 2) << "no notification after dispose";
}

} // namespace
} // namespace pos
