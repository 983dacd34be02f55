/*
 * Checks the two PIN entry blocs without a backend: their starting state, what dispose closes, and
 * how an object finds them through its QObject parents. Each bloc shows its state as streams whose
 * last value can be read at once; entry calls change the digits and dispose ends the streams. The
 * auth bloc keeps hold of the CartBloc it is given, so the carts are declared first and outlive
 * it. No entry here reaches four digits, the point at which a request would go out.
 */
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
    EXPECT_EQ(bloc.selectedStaffToAuthenticate().value(), std::nullopt);
    EXPECT_TRUE(bloc.pinList().value().isEmpty());
    EXPECT_FALSE(bloc.isLoading().value());

    StaffModel staff;
    staff.id = QStringLiteral("s1");
    QList<std::optional<QString>> seen;
    QObject context;
    int closed = 0;
    // A new subscriber is handed the current value at once, so the list starts with nullopt before
    // the two changes below add "s1" and nullopt.
    auto sub = bloc.selectedStaffToAuthenticate().subscribe(
        &context, [&](const std::optional<StaffModel> &s) { seen.append(s ? std::optional(s->id) : std::nullopt); },
        [&] { ++closed; });
    bloc.changeSelectedStaffToAuthenticate(staff);
    bloc.changeSelectedStaffToAuthenticate(std::nullopt);
    EXPECT_EQ(seen, (QList<std::optional<QString>>{std::nullopt, QStringLiteral("s1"), std::nullopt}));

    bloc.dispose();
    // Disposing twice must be harmless: the close callback still counts one.
    bloc.dispose();
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(bloc.isDisposed());
    EXPECT_TRUE(bloc.selectedStaffToAuthenticate().isClosed());
    EXPECT_TRUE(bloc.pinList().isClosed());
    EXPECT_TRUE(bloc.isLoading().isClosed());
    EXPECT_THROW(bloc.changeSelectedStaffToAuthenticate(std::nullopt), StreamClosed);
    // Entry after dispose does nothing.
    bloc.backSpaceFn();
    bloc.clearPinList();
}

TEST(StaffUnlockTerminalBloc, StartsNotBusyWithNoDigitsAndDisposeClosesBoth)
{
    StaffUnlockTerminalBloc bloc;
    EXPECT_EQ(bloc.pinLength(), 4);
    EXPECT_FALSE(bloc.isLoading().value());
    EXPECT_TRUE(bloc.pinList().value().isEmpty());
    TerminalModel terminal;
    terminal.id = QStringLiteral("t1");
    // Fewer than four digits send nothing.
    bloc.changePin(9, terminal);
    bloc.changePin(4, terminal);
    EXPECT_EQ(bloc.pinList().value(), (QList<int>{9, 4}));
    bloc.backSpaceFn();
    EXPECT_EQ(bloc.pinList().value(), QList<int>{9});
    bloc.dispose();
    EXPECT_TRUE(bloc.isLoading().isClosed());
    EXPECT_TRUE(bloc.pinList().isClosed());
    bloc.changePin(1, terminal);
    // The last values stay readable for screens still painting.
    EXPECT_EQ(bloc.pinList().value(), QList<int>{9});
}

TEST(TerminalBlocProviders, ScreensFindTheBlocsAboveThemAndFailClearlyWithoutOne)
{
    CartBloc carts;
    TerminalAuthBloc auth(carts);
    StaffUnlockTerminalBloc unlock;
    QObject root;
    new TerminalAuthProvider(&auth, &root);
    // The providers are children of the root, which is declared after the blocs and so is
    // destroyed, with its providers, before them.
    new StaffUnlockTerminalBlocProvider(&unlock, &root);
    QObject page(&root);
    QObject control(&page);
    // The lookup climbs from control through page to root, two levels up.
    EXPECT_EQ(&TerminalAuthProvider::of(&control), &auth);
    EXPECT_EQ(&StaffUnlockTerminalBlocProvider::of(&control), &unlock);

    QObject stray;
    EXPECT_THROW(TerminalAuthProvider::of(&stray), NoTerminalAuthProvider);
    EXPECT_THROW(StaffUnlockTerminalBlocProvider::of(&stray), NoStaffUnlockTerminalBlocProvider);
    QObject emptyRoot;
    // A provider holding a null bloc counts as no provider: the lookup throws rather than
    // returning a reference to nothing.
    new TerminalAuthProvider(nullptr, &emptyRoot);
    EXPECT_THROW(TerminalAuthProvider::of(&emptyRoot), NoTerminalAuthProvider);
}

} // namespace
} // namespace pos
