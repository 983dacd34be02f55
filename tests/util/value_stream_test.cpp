/*
 * Checks a stream that remembers its latest value and hands it to new listeners. Values go in
 * through the stream and are read or subscribed to through views of it. The tests follow a
 * subscription from its first replay to its end, which comes through cancelling, the loss of its
 * context object or the closing of the stream.
 */
#include "util/value_stream.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>

using namespace pos;

TEST(ValueStream, ReplaysTheCurrentValueThenEveryLaterOneToEachListener)
{
    ValueStream<QString> stream;
    ValueStreamView<QString> view = stream.view();
    EXPECT_FALSE(view.hasValue());
    // Reading before the first value throws instead of giving a default one.
    EXPECT_THROW(view.value(), StreamHasNoValue);

    QObject context;
    QStringList early;
    auto sub1 = view.subscribe(&context, [&](const QString &v) { early.append(v); });
    EXPECT_TRUE(early.isEmpty()); // nothing to replay yet

    stream.add("a");
    QStringList late;
    const QString *seenByLate = nullptr;
    // "a" is already current, so this listener gets it during the subscribe call and then "b" like
    // the other.
    auto sub2 = view.subscribe(&context, [&](const QString &v) {
        late.append(v);
        // Keeps the address, not a copy, so the check below can tell whether the value was shared.
        seenByLate = &v;
    });
    stream.add("b");
    EXPECT_EQ(early, QStringList({"a", "b"}));
    EXPECT_EQ(late, QStringList({"a", "b"}));
    // Both listeners and every view share the one value object.
    EXPECT_EQ(seenByLate, &view.value());
    EXPECT_EQ(&stream.view().value(), &view.value());
}

TEST(ValueStream, SubscriptionsEndWithTheirContextOrWhenCancelled)
{
    ValueStream<int> stream(1);
    int received = 0;
    auto context = std::make_unique<QObject>();
    auto sub = stream.view().subscribe(context.get(), [&](const int &) { ++received; });
    EXPECT_EQ(received, 1);
    EXPECT_EQ(stream.listenerCount(), 1);
    // Destroying the context is enough to end the subscription, though sub still exists.
    context.reset();
    stream.add(2);
    EXPECT_EQ(received, 1);
    EXPECT_EQ(stream.listenerCount(), 0);

    QObject other;
    // The replay of 2 raises the count once more before the cancel.
    auto cancelled = stream.view().subscribe(&other, [&](const int &) { ++received; });
    EXPECT_EQ(received, 2);
    cancelled.cancel();
    stream.add(3);
    EXPECT_EQ(received, 2);
}

TEST(ValueStream, ListenersMayPublishAndCloseEndsTheStream)
{
    ValueStream<int> stream(0);
    QObject context;
    QList<int> seen;
    auto sub = stream.view().subscribe(&context, [&](const int &v) {
        seen.append(v);
        if (v == 1)
            stream.add(2); // a listener reacting by publishing again
    });
    // The listener gets 1 and publishes 2 from inside the call. The test for 1 stops it from going
    // on, so the order seen is 0, 1, 2.
    stream.add(1);
    EXPECT_EQ(seen, QList<int>({0, 1, 2}));
    EXPECT_EQ(stream.value(), 2);

    bool closedSeen = false;
    auto sub2 = stream.view().subscribe(
        &context, [](const int &) {}, [&] { closedSeen = true; });
    stream.close();
    EXPECT_TRUE(closedSeen);
    EXPECT_TRUE(stream.isClosed());
    EXPECT_THROW(stream.add(5), StreamClosed);
    EXPECT_EQ(stream.value(), 2); // the last value stays readable
}
