// Two connections to one sandbox database, as two of the server's workers hold them.

#include "sandbox_store.h"

#include <QTemporaryDir>

#include "model/json.h"

#include <gtest/gtest.h>

namespace pos {
namespace {

// Both stores open the same file, so what one commits the other can find. The directory is
// declared before them, and members are destroyed in reverse order, so both stores close before it
// is removed.
class SandboxStoreConnectionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("sandbox.sqlite"));
        reader = std::make_unique<sandbox::SandboxStore>(file);
        writer = std::make_unique<sandbox::SandboxStore>(file);
        writer->transaction([&] { writer->put(kind, id, Json{{"_id", "r1"}, {"count", 1}}); });
    }

    // The result of get is dereferenced unchecked, so the record has to exist; one without a count
    // reads as 0.
    int countIn(const sandbox::SandboxStore &store) const { return store.get(kind, id)->value("count", 0); }

    QTemporaryDir dir;
    QString file;
    const QString kind = QStringLiteral("Record");
    const QString id = QStringLiteral("r1");
    std::unique_ptr<sandbox::SandboxStore> reader;
    std::unique_ptr<sandbox::SandboxStore> writer;
};

TEST_F(SandboxStoreConnectionsTest, AReadingCallSeesOneStateWhileAnotherWrites)
{
    QList<int> seen;
    reader->transaction(
        [&] {
            seen.append(countIn(*reader));
            writer->transaction([&] { writer->put(kind, id, Json{{"_id", "r1"}, {"count", 2}}); });
            seen.append(countIn(*reader));
        },
        true);
    // The second 1 was read after the writer had committed 2: the open transaction keeps the state
    // it began with, and the new count shows once it has ended.
    EXPECT_EQ(seen, QList<int>({1, 1}));
    EXPECT_EQ(countIn(*reader), 2);
}

TEST_F(SandboxStoreConnectionsTest, AReadingCallThatWritesAfterAnotherWroteConflictsAndStoresNothing)
{
    EXPECT_THROW(reader->transaction(
                     [&] {
                         const int read = countIn(*reader);
                         writer->transaction([&] { writer->put(kind, id, Json{{"_id", "r1"}, {"count", 2}}); });
                         // With 1 read before the writer stored 2, this put would store 11 and
                         // lose the writer's change, so it has to throw.
                         reader->put(kind, id, Json{{"_id", "r1"}, {"count", read + 10}});
                     },
                     true),
                 sandbox::StoreConflict);
    EXPECT_EQ(countIn(*writer), 2);
    // The connection is free again: the call run once more, in turn, stores on what it now reads.
    reader->transaction([&] { reader->put(kind, id, Json{{"_id", "r1"}, {"count", countIn(*reader) + 10}}); });
    // The second run reads 2, not the earlier 1, hence 12.
    EXPECT_EQ(countIn(*writer), 12);
}

} // namespace
} // namespace pos
