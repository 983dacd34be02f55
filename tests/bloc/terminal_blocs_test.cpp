#include "bloc/cart_bloc.h"
#include "bloc/terminal/staff_unlock_terminal_bloc.h"
#include "bloc/terminal/terminal_auth_bloc.h"
#include "bloc_provider/staff_unlock_terminal_bloc_provider.h"
#include "bloc_provider/terminal_auth_provider.h"

#include <QObject>

#include <gtest/gtest.h>

namespace pos {
namespace {

TEST(TerminalAuthBloc, StartsWithNoStaffNoDigitsAndNotBusyAndDisposeClosesAllThree)
{
    CartBloc carts;
    TerminalAuthBloc bloc(carts);
    EXPECT_EQ(bloc.pinLength(), 4);
    EXPECT_EQ(&bloc.cartBloc(), &carts);
    EXPECT_EQ(bloc.selectedStaff().value(), std::nullopt);
    EXPECT_TRUE(bloc.pin().value().isEmpty());
    EXPECT_FALSE(bloc.loading().value());

    StaffModel staff;
    staff.id = QStringLiteral("s1");
    QList<QList<int>> seen;
    QObject context;
    int closed = 0;
    auto sub = bloc.pin().subscribe(
        &context, [&](const QList<int> &d) { seen.append(d); }, [&] { ++closed; });
    bloc.changeSelectedStaff(staff);
    bloc.changePin({1, 2});
    bloc.changeLoading(true);
    EXPECT_EQ(bloc.selectedStaff().value()->id, QStringLiteral("s1"));
    EXPECT_EQ(seen, (QList<QList<int>>{{}, {1, 2}}));
    EXPECT_TRUE(bloc.loading().value());

    bloc.dispose();
    bloc.dispose();
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(bloc.isDisposed());
    EXPECT_TRUE(bloc.selectedStaff().isClosed());
    EXPECT_TRUE(bloc.pin().isClosed());
    EXPECT_THROW(bloc.changePin({3}), StreamClosed);
    EXPECT_THROW(bloc.changeSelectedStaff(std::nullopt), StreamClosed);
    EXPECT_THROW(bloc.changeLoading(false), StreamClosed);
    // The last values stay readable for screens still painting.
    EXPECT_EQ(bloc.pin().value(), (QList<int>{1, 2}));
}

TEST(StaffUnlockTerminalBloc, StartsNotBusyWithNoDigitsAndDisposeClosesBoth)
{
    StaffUnlockTerminalBloc bloc;
    EXPECT_EQ(bloc.pinLength(), 4);
    EXPECT_FALSE(bloc.loading().value());
    EXPECT_TRUE(bloc.pin().value().isEmpty());
    bloc.changePin({9});
    EXPECT_EQ(bloc.pin().value(), QList<int>{9});
    bloc.dispose();
    EXPECT_TRUE(bloc.loading().isClosed());
    EXPECT_TRUE(bloc.pin().isClosed());
    EXPECT_THROW(bloc.changeLoading(true), StreamClosed);
}

TEST(TerminalBlocProviders, ScreensFindTheBlocsAboveThemAndFailClearlyWithoutOne)
{
    CartBloc carts;
    TerminalAuthBloc auth(carts);
    StaffUnlockTerminalBloc unlock;
    QObject root;
    new TerminalAuthProvider(&auth, &root);
    new StaffUnlockTerminalBlocProvider(&unlock, &root);
    QObject page(&root);
    QObject control(&page);
    EXPECT_EQ(&TerminalAuthProvider::of(&control), &auth);
    EXPECT_EQ(&StaffUnlockTerminalBlocProvider::of(&control), &unlock);

    QObject stray;
    EXPECT_THROW(TerminalAuthProvider::of(&stray), NoTerminalAuthProvider);
    EXPECT_THROW(StaffUnlockTerminalBlocProvider::of(&stray), NoStaffUnlockTerminalBlocProvider);
    QObject emptyRoot;
    new TerminalAuthProvider(nullptr, &emptyRoot);
    EXPECT_THROW(TerminalAuthProvider::of(&emptyRoot), NoTerminalAuthProvider);
}

} // namespace
} // namespace pos
