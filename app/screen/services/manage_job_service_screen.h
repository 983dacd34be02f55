#pragma once

// One job, live: its document in the document database drives the detail panel and the timeline beside it. The
// back arrow closes the screen with true, so its opener fetches its list again.

#include "model/job_model.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"
#include "route/screen_context.h"

#include <QWidget>

#include <memory>

namespace pos {

class DocumentSubscription;
class DocumentSnapshot;
class JobDetailServiceComponent;
class JobTimelineComponentServiceScreen;

class ManageJobServiceScreen : public QWidget
{
    Q_OBJECT
public:
    ManageJobServiceScreen(JobModel job, StoreModel store, StaffModel staff, TerminalModel terminal, bool allowCheckout,
                           const ScreenContext &context, QWidget *parent = nullptr);
    ~ManageJobServiceScreen() override;

    // The job shown: the live document's, else the one the opener passed in.
    const JobModel &job() const { return m_live ? *m_live : m_opened; }
    JobDetailServiceComponent *detail() const { return m_detail; }
    JobTimelineComponentServiceScreen *timeline() const { return m_timeline; }

private:
    void onSnapshot(const DocumentSnapshot &snapshot);
    void showJob();

    JobModel m_opened;
    std::optional<JobModel> m_live;
    const ScreenContext *m_context = nullptr;
    bool m_unreadableShown = false;
    std::unique_ptr<DocumentSubscription> m_subscription;
    JobDetailServiceComponent *m_detail = nullptr;
    JobTimelineComponentServiceScreen *m_timeline = nullptr;
};

} // namespace pos
