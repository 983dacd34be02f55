/*
 * Builds one page stack per branch and passes questions and requests about the location to the
 * router, which alone decides what is shown.
 */
#include "route/shell_route.h"

#include "route/app_router.h"

namespace pos {

ShellBranches::ShellBranches(AppRouter *router, int count, QWidget *parent)
    : QStackedWidget(parent)
    , m_router(router)
{
    setObjectName(QStringLiteral("shellBranches"));
    for (int i = 0; i < count; ++i) {
        // Added to the widget and the list together, so one index means the same branch in both.
        auto *stack = new Navigator(this);
        stack->setObjectName(QStringLiteral("branch%1").arg(i));
        stack->setFading(true);
        addWidget(stack);
        m_navigators.append(stack);
    }
}

QString ShellBranches::location() const
{
    return m_router ? m_router->location() : QString();
}

void ShellBranches::goBranch(int index, bool initialLocation)
{
    if (m_router)
        m_router->goBranch(index, initialLocation);
}

} // namespace pos
