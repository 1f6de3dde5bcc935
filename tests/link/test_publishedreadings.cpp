#include "link/publishedreadings.h"

#include <gtest/gtest.h>

// The readings between two shown ones wait for the main window. One that is
// held up for a while (about ten seconds of readings at twelve a second)
// must still get every one of them, each with its own values, in order.
TEST(PublishedReadings, AHeldUpMainWindowGetsEveryReadingInOrder)
{
    ClearPublishedReadings();
    constexpr int held = 120;
    for (int i = 0; i < held; ++i) {
        PublishedReading r;
        r.volt = i;
        r.tick = 1000 + i * 81;
        ASSERT_TRUE(QueuePublishedReading(r)) << "reading " << i;
    }
    for (int i = 0; i < held; ++i) {
        PublishedReading r;
        ASSERT_TRUE(TakePublishedReading(r));
        EXPECT_EQ(r.volt, i);
        EXPECT_EQ(r.tick, 1000 + i * 81);
    }
    PublishedReading none;
    EXPECT_FALSE(TakePublishedReading(none));
}

// A new link starts with none of an earlier link's readings.
TEST(PublishedReadings, ClearingDropsWhatWaits)
{
    ClearPublishedReadings();
    ASSERT_TRUE(QueuePublishedReading(PublishedReading{}));
    ClearPublishedReadings();
    PublishedReading r;
    EXPECT_FALSE(TakePublishedReading(r));
}
