#pragma once

// What the business screens work with: the root's screen context and the store access allow-list, which the store
// tiles check. Tests give their own list; the build's setting otherwise.

#include "route/screen_context.h"

#include <QList>
#include <QPair>
#include <QString>

namespace pos {

struct BusinessServices
{
    const ScreenContext *context = nullptr;
    // Pairs of a user id and the one store that user may open (config::storeAccessAllowed).
    QList<QPair<QString, QString>> storeAccessAllowList;

    // The context and the build's allow-list.
    static BusinessServices fromContext(const ScreenContext &context);

    // The signed-in cloud user's id; empty when nobody is signed in.
    QString currentUserId() const;
};

} // namespace pos
