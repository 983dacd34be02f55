// Read-aloud through the platform's speech engine: whatever the machine's engine does with the text (reads it, or
// fails without an audio device), a reading that started always ends with finished() and the reader idle again.

#include "platform/read_aloud.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace pos {
namespace {

TEST(ReadAloud, AReadingThatStartsEndsWithFinishedAndTheReaderIdle)
{
    ReadAloud reader;
    QSignalSpy finished(&reader, &ReadAloud::finished);
    EXPECT_FALSE(reader.say(QString())) << "an empty text is never read";
    EXPECT_FALSE(reader.isSpeaking());
    EXPECT_EQ(finished.count(), 0);

    if (!reader.say(QStringLiteral("Your total is ten pounds."))) {
        // No engine on this machine: nothing is read and nothing is announced.
        EXPECT_FALSE(reader.isSpeaking());
        EXPECT_EQ(finished.count(), 0);
        return;
    }
    EXPECT_TRUE(reader.isSpeaking());
    reader.stop();
    ASSERT_TRUE(finished.count() > 0 || finished.wait(20000));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(reader.isSpeaking());
}

} // namespace
} // namespace pos
