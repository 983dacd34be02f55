#pragma once

// What the screens of other modules hand to the repair-job routes as the navigation's value: the job screen's job
// and checkout flag, and the jobs grid's filters. The repair-job module reads them back in its route factories.

#include "model/job_model.h"

#include <QMetaType>
#include <QString>

namespace pos {

struct JobScreenRequest
{
    // The job as its opener had it (with the populated customer and creator).
    JobModel job;
    bool allowCheckout = false;
};

struct ServicesGridRequest
{
    QString status = QStringLiteral("all");
    QString query;
    QString searchField = QStringLiteral("jobId");
    QString filterText;
    bool allowCheckout = false;
    bool removePagination = false;
};

} // namespace pos

Q_DECLARE_METATYPE(pos::JobScreenRequest)
Q_DECLARE_METATYPE(pos::ServicesGridRequest)
