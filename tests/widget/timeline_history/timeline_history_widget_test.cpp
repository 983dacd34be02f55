// The whole-batch timeline offscreen: a long history opens with the cards that show and builds the others as the
// list is scrolled, oldest first, each once.

#include "widget/timeline_history/timeline_history_widget.h"

#include "route/screen_context.h"
#include "support/run_task.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace pos {
namespace {

ProductBatchTimeLineHistoryModel notes(int count)
{
    ProductBatchTimeLineHistoryModel history;
    for (int i = 0; i < count; ++i) {
        ProductBatchUpdateLogModel log;
        log.action = QStringLiteral("note added");
        log.notes = QStringLiteral("Note %1").arg(i);
        // Stored newest first; shown oldest first.
        log.createdOn = 1'700'000'000'000 - qint64(i) * 60'000;
        history.productBatchUpdateLogs << log;
    }
    return history;
}

QStringList cardTexts(QWidget *view)
{
    QStringList texts;
    for (QLabel *body : view->findChildren<QLabel *>(QStringLiteral("timelineBody")))
        texts << body->text();
    return texts;
}

TEST(TimelineHistoryWidget, ALongHistoryBuildsItsCardsAsTheyComeIntoView)
{
    StoreModel store;
    store.decimal = 2;
    const ScreenContext services;
    TimelineHistoryWidget view(services, ProductBatchModel(), notes(300), store, TimelineNoteForm());
    view.resize(900, 700);
    view.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(view.entryCount(), 300);
    const int first = view.builtCards();
    EXPECT_GE(first, TimelineHistoryWidget::kFirstCards);
    EXPECT_LT(first, 100);
    EXPECT_EQ(int(cardTexts(&view).size()), first);
    EXPECT_TRUE(cardTexts(&view).first().contains(QStringLiteral("Note 299")));

    // Scrolling to the end brings the next cards, until there are none left.
    auto *bar = view.findChild<QScrollArea *>(QStringLiteral("timelineScroll"))->verticalScrollBar();
    int rounds = 0;
    while (view.builtCards() < view.entryCount() && rounds++ < 1000) {
        const int before = view.builtCards();
        // The scroll bar learns the list's new length once the list is laid out.
        ASSERT_TRUE(test::waitUntil([&] {
            bar->setValue(bar->maximum());
            return view.builtCards() > before;
        })) << before;
    }
    const QStringList texts = cardTexts(&view);
    ASSERT_EQ(texts.size(), 300);
    EXPECT_TRUE(texts.last().contains(QStringLiteral("Note 0")));
    EXPECT_TRUE(texts[150].contains(QStringLiteral("Note 149")));
}

TEST(TimelineHistoryWidget, AShortHistoryIsBuiltWhole)
{
    const ScreenContext services;
    TimelineHistoryWidget view(services, ProductBatchModel(), notes(3), StoreModel(), TimelineNoteForm());
    view.resize(900, 700);
    view.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(view.builtCards(), 3);
    EXPECT_EQ(cardTexts(&view).size(), 3);
    TimelineHistoryWidget empty(services, ProductBatchModel(), notes(0), StoreModel(), TimelineNoteForm());
    empty.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(empty.builtCards(), 0);
    EXPECT_NE(empty.findChild<QLabel *>(QStringLiteral("batchTimelineTitle")), nullptr);
}

} // namespace
} // namespace pos
