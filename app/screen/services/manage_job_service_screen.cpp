#include "screen/services/manage_job_service_screen.h"

#include "model/document_snapshot.h"
#include "model/json.h"
#include "platform/document_listener.h"
#include "route/navigator.h"
#include "screen/services/components/job_detail_service_component.h"
#include "screen/services/components/job_timeline_component_service_screen.h"
#include "util/toast.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace pos {

namespace {
Q_LOGGING_CATEGORY(lcJobScreen, "pos.services.job")
} // namespace

ManageJobServiceScreen::ManageJobServiceScreen(JobModel job, StoreModel store, StaffModel staff, TerminalModel terminal,
                                               bool allowCheckout, const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_opened(std::move(job))
    , m_context(&context)
{
    setObjectName(QStringLiteral("manageJobServiceScreen"));
    setAutoFillBackground(true);
    auto *column = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    auto *back = new QToolButton(this);
    back->setObjectName(QStringLiteral("manageJobBack"));
    back->setText(QStringLiteral("←"));
    back->setAutoRaise(true);
    connect(back, &QToolButton::clicked, this, [this] { Navigator::closeScreen(this, true); });
    bar->addWidget(back);
    auto *title = new QLabel(
        QStringLiteral("Job ID - #") + (m_opened.jobId ? QString::number(*m_opened.jobId) : QString()), this);
    title->setObjectName(QStringLiteral("manageJobTitle"));
    QFont font = title->font();
    font.setBold(true);
    font.setPixelSize(20);
    title->setFont(font);
    bar->addWidget(title, 1);
    column->addLayout(bar);

    auto *body = new QHBoxLayout;
    // The creator and the customer come from the opener's job: the document does not carry them.
    m_detail = new JobDetailServiceComponent(m_opened, std::move(store), staff, m_opened.jobCreatedByData, terminal,
                                             allowCheckout, m_opened.customerData, *m_context, this);
    body->addWidget(m_detail, 8);
    m_timeline =
        new JobTimelineComponentServiceScreen(m_opened, std::move(staff), std::move(terminal), *m_context, this);
    body->addWidget(m_timeline, 4);
    column->addLayout(body, 1);

    if (m_context->listener && !m_opened.id.isEmpty()) {
        QPointer<ManageJobServiceScreen> self(this);
        m_subscription = m_context->listener->listen(
            QStringLiteral("Job/") + m_opened.id,
            [self](const DocumentSnapshot &snapshot) {
                if (self)
                    self->onSnapshot(snapshot);
            },
            [](const std::exception &error) { qCDebug(lcJobScreen) << "job document not read:" << error.what(); });
    }
}

ManageJobServiceScreen::~ManageJobServiceScreen() = default;

void ManageJobServiceScreen::onSnapshot(const DocumentSnapshot &snapshot)
{
    if (!snapshot.exists()) {
        // A deleted document: back to the job the opener passed in.
        m_live.reset();
        showJob();
        return;
    }
    try {
        JobModel next = JobModel::fromJson(snapshot.data());
        m_unreadableShown = false;
        // The first reading of the document is most often the job the screen was opened with: the panels are
        // rebuilt only when what they show changed, so that a dialog or a press on them is not taken away.
        const bool unchanged = job().toJson() == next.toJson();
        m_live = std::move(next);
        if (unchanged)
            return;
    } catch (const std::exception &error) {
        // The last good job stays; the fault is told once, not at every poll.
        if (!m_unreadableShown)
            toast(QStringLiteral("The job could not be read: ") + QString::fromUtf8(error.what()));
        m_unreadableShown = true;
        return;
    }
    showJob();
}

void ManageJobServiceScreen::showJob()
{
    m_detail->setJob(job());
    m_timeline->setJob(job());
}

} // namespace pos
