// The main of every test executable: an offscreen QApplication that may reach loopback only, then GoogleTest.

#include "network_guard.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication::setOrganizationName(QStringLiteral("Kestrune"));
    QApplication::setApplicationName(QStringLiteral("marvessa-tests"));
    QApplication app(argc, argv);
    pos::test::installLoopbackOnlyNetworkGuard();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
