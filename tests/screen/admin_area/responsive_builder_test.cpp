#include "screen/admin_area/responsive_builder.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>

#include <memory>

#include <gtest/gtest.h>

namespace pos::test {
namespace {

using Band = ResponsiveBuilder::Band;

TEST(ResponsiveBuilderTest, ChoosesTheBuilderOfTheWidthsBand)
{
    const QList<QPair<int, Band>> bands{{0, Band::narrow},    {599, Band::narrow}, {600, Band::medium},
                                        {1099, Band::medium}, {1100, Band::wide},  {1920, Band::wide}};
    for (const auto &[width, band] : bands)
        EXPECT_EQ(ResponsiveBuilder::bandFor(width), band) << width;

    int builds = 0;
    const auto labelled = [&builds](const char *name) {
        return [&builds, name](QSize) {
            ++builds;
            return new QLabel(QString::fromLatin1(name));
        };
    };
    ResponsiveBuilder builder(labelled("narrow"), labelled("medium"), labelled("wide"));
    const auto shown = [&builder] {
        auto *label = qobject_cast<QLabel *>(builder.current());
        return label ? label->text() : QString();
    };
    builder.resize(1280, 720);
    builder.show();
    QApplication::processEvents();
    EXPECT_EQ(shown(), QStringLiteral("wide"));

    // Within a band the layout stays as it is.
    const int first = builds;
    QPointer<QWidget> wide = builder.current();
    builder.resize(1100, 720);
    QApplication::processEvents();
    EXPECT_EQ(builds, first);
    EXPECT_EQ(builder.current(), wide.data());

    struct Step
    {
        int width;
        QString layout;
        int builds; // in all, so far
    };
    const QList<Step> steps{
        {1099, QStringLiteral("medium"), first + 1},
        {600, QStringLiteral("medium"), first + 1},
        {599, QStringLiteral("narrow"), first + 2},
        {1400, QStringLiteral("wide"), first + 3},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.width);
        builder.resize(step.width, 720);
        QApplication::processEvents();
        EXPECT_EQ(shown(), step.layout);
        EXPECT_EQ(builds, step.builds);
    }

    // The owner's rebuild makes the current band's layout anew; the old one goes.
    QPointer<QWidget> old = builder.current();
    builder.rebuild();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(shown(), QStringLiteral("wide"));
    EXPECT_NE(builder.current(), old.data());
    EXPECT_TRUE(old.isNull());
}

TEST(ResponsiveBuilderTest, EarlierLayoutsGoWithTheBuilderEvenBeforeTheEventLoopTurns)
{
    // A replaced layout waits for the event loop to go (it may be inside its own signal), but never past the
    // builder: its screens hold the owner's context.
    auto builder = std::make_unique<ResponsiveBuilder>([](QSize) { return new QLabel(QStringLiteral("a")); },
                                                       [](QSize) { return new QLabel(QStringLiteral("b")); },
                                                       [](QSize) { return new QLabel(QStringLiteral("c")); });
    builder->rebuild();
    QPointer<QWidget> first = builder->current();
    builder->rebuild();
    QPointer<QWidget> second = builder->current();
    ASSERT_TRUE(first);
    ASSERT_NE(first.data(), second.data());
    EXPECT_EQ(first->parent(), nullptr);

    builder.reset();
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    // The pending deferred delete of the first finds nothing to delete.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
} // namespace pos::test
