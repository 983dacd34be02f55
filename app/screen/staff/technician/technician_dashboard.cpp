/*
 * Builds a technician's page: a preset drop-down, greeting, repair count chart, status chips and
 * job table, over one shared time range. A choice passes through choosePreset(), and for a custom
 * range through pickCustomRange() and setCustomRange(); both ways end in rebuild(), which reloads
 * chart, summary and table for m_from and m_to. Summary requests carry a serial, so a late reply
 * for an earlier range is dropped. The widgets get copies of staff, store and terminal made at
 * construction, while loadSummary() reads the session anew on each call.
 */
#include "screen/staff/technician/technician_dashboard.h"

#include "model/json.h"
#include "model/json_value.h"
#include "provider/authentication.h"
#include "screen/staff/technician/jobs_table_home.h"
#include "screen/staff/technician/repair_count_chart.h"
#include "screen/staff/technician/technician_periods.h"
#include "util/api/insight_api.h"
#include "util/clock.h"
#include "util/date_presets.h"
#include "util/string_extensions.h"
#include "util/toast.h"
#include "widget/controls/date_range_picker.h"
#include "widget/controls/drop_down_widget.h"
#include "widget/job/job_icons.h"
#include "widget/tiles/app_section_card.h"
#include "widget/tiles/flow_layout.h"

#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace pos {

namespace {

// The fixed part of a status chip; showSummary() adds the count.
struct ChipLook
{
    const char *label;
    QColor color;
    JobIcon icon;
};

// The order must match counts[] in showSummary(), which pairs the two arrays by index.
const ChipLook kChips[] = {
    {"Overdue", QColor(0xF4, 0x43, 0x36), JobIcon::warning},
    {"Pending", QColor(0x60, 0x7D, 0x8B), JobIcon::pendingActions},
    {"On Hold", QColor(0xFF, 0x98, 0x00), JobIcon::pauseCircle},
    {"Completed", QColor(0x4C, 0xAF, 0x50), JobIcon::checkCircle},
    {"Cancelled", QColor(0x9E, 0x9E, 0x9E), JobIcon::cancel},
};

} // namespace

TechnicianDashboard::TechnicianDashboard(const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(&context)
{
    setObjectName(QStringLiteral("technicianDashboard"));
    const qint64 now = m_context->nowMs ? m_context->nowMs() : Clock::nowMs();
    // Preset 2 matches the drop-down's starting entry below, and it must yield a period, as the
    // optional is dereferenced directly.
    const TechnicianPeriod start = *technicianPresetPeriod(2, now);
    m_from = start.from;
    // To the moment the dashboard was made.
    m_to = now;
    const AuthenticationProvider *session = m_context->session;
    // Without a session, or with a part of it absent, the widgets get default-constructed models.
    const StaffModel staff = session && session->staff() ? *session->staff() : StaffModel();
    const StoreModel store = session && session->store() ? *session->store() : StoreModel();
    const TerminalModel terminal = session && session->terminal() ? *session->terminal() : TerminalModel();

    auto *column = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    bar->addStretch();
    QList<QPair<QString, QString>> presets;
    // Entries are added in preset order from 0 to 8, so a drop-down index is the preset number
    // itself; choosePreset() and rebuild() rely on that.
    for (int preset = 0; preset <= 8; ++preset)
        presets.append({datePresetLabel(preset), QString::number(preset)});
    m_presetBox = makeChoiceBox(QStringLiteral("technicianPreset"), presets, QStringLiteral("2"));
    // The activated signal comes from a user's choice and not from setCurrentIndex(), and it comes
    // again when the same entry is picked, so the custom entry can reopen the picker.
    connect(m_presetBox, &QComboBox::activated, this, [this](int index) { choosePreset(index); });
    bar->addWidget(new DropDownWidget(m_presetBox, QString(), std::nullopt, true, 40, this));
    column->addLayout(bar);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget;
    auto *body = new QVBoxLayout(page);
    auto *top = new QHBoxLayout;
    top->setSpacing(50);
    m_greeting = new QLabel(QStringLiteral("Hi ") + titleCaseChar(staff.name) +
                                QStringLiteral(",\nHere is what happening in the store"),
                            page);
    m_greeting->setObjectName(QStringLiteral("technicianGreeting"));
    m_greeting->setAlignment(Qt::AlignCenter);
    QFont font = m_greeting->font();
    font.setBold(true);
    font.setPixelSize(20);
    m_greeting->setFont(font);
    top->addWidget(m_greeting, 1);
    m_chart = new TechnicianRepairCountChart(m_from, m_to, store, m_frequency, page);
    top->addWidget(m_chart, 1);
    body->addLayout(top);

    auto *summary = new QWidget(page);
    // Holds the chips' card and the failure text, of which one is visible at a time.
    m_summaryStack = new QStackedLayout(summary);
    auto *chipsHolder = new QWidget;
    m_chipsLayout = new FlowLayout(chipsHolder, 10, 10);
    m_summaryCard = new AppSectionCard(
        {chipsHolder}, 12, 0,
        new SectionHeader(QStringLiteral("Job Status Summary"), jobIcon(JobIcon::buildCircle, Qt::black)), summary);
    m_summaryCard->setObjectName(QStringLiteral("jobStatusSummary"));
    m_summaryStack->addWidget(m_summaryCard);
    m_summaryFailure = new QLabel(summary);
    m_summaryFailure->setObjectName(QStringLiteral("jobStatusSummaryFailure"));
    m_summaryFailure->setAlignment(Qt::AlignCenter);
    m_summaryStack->addWidget(m_summaryFailure);
    // Zeros until the first reply.
    showSummary(JobInsightsInStoreModel());
    body->addWidget(summary);

    m_table = new JobTableHomeScreen(store, staff, terminal, m_from, m_to, *m_context, page);
    body->addWidget(m_table, 1);
    scroll->setWidget(page);
    column->addWidget(scroll, 1);
    // The returned task is dropped here; a QCoro task runs on without its handle.
    loadSummary(++m_summarySerial);
}

QStringList TechnicianDashboard::summaryValues() const
{
    QStringList values;
    for (const QWidget *chip : m_chips) {
        if (const auto *stat = dynamic_cast<const StatChip *>(chip))
            values.append(stat->value());
    }
    return values;
}

QString TechnicianDashboard::summaryFailure() const
{
    // The label keeps its text after a later success, so the visible page decides whether there is
    // a failure to report.
    return m_summaryStack->currentWidget() == m_summaryFailure ? m_summaryFailure->text() : QString();
}

void TechnicianDashboard::showSummary(const JobInsightsInStoreModel &insight)
{
    // The old chips are deleted outright, so their pointers must leave m_chips before anything
    // walks the list again.
    for (QWidget *chip : m_chips)
        delete chip;
    m_chips.clear();
    // Same order as kChips: counts of 2, 5, 1, 9 and 0 become Overdue 2, Pending 5, On Hold 1,
    // Completed 9 and Cancelled 0. A new status needs an entry in both arrays and a higher loop
    // bound.
    const int counts[] = {insight.jobOverDueCount, insight.jobPendingCount, insight.jobOnHoldCount,
                          insight.jobCompletedCount, insight.jobCancelledCount};
    QWidget *holder = m_chipsLayout->parentWidget();
    for (int i = 0; i < 5; ++i) {
        auto *chip = new StatChip(QString::fromLatin1(kChips[i].label), QString::number(counts[i]), kChips[i].color,
                                  jobIcon(kChips[i].icon, kChips[i].color), holder);
        m_chipsLayout->addWidget(chip);
        m_chips.append(chip);
    }
    m_summaryStack->setCurrentWidget(m_summaryCard);
}

QCoro::Task<void> TechnicianDashboard::loadSummary(quint64 serial)
{
    QPointer<TechnicianDashboard> self(this);
    const AuthenticationProvider *session = m_context->session;
    // Without staff or store no request is made and the summary stays as it is, which means zeros
    // on the first load.
    if (!session || !session->staff() || !session->store())
        co_return;
    try {
        const ApiResponse response = co_await api::getJobInsight(m_from, m_to, *session->staff(), *session->store());
        // Two reasons to stop after the wait: the dashboard is gone, or a newer load has raised
        // m_summarySerial. The pointer is tested first because the serial is read through it.
        if (!self || serial != self->m_summarySerial)
            co_return;
        if (response.isSuccess()) {
            self->showSummary(JobInsightsInStoreModel::fromJson(response.data.get()));
        } else {
            // A refused request puts the reply's message in place of the card; the next
            // showSummary() brings the card back.
            self->m_summaryFailure->setText(response.message);
            self->m_summaryStack->setCurrentWidget(self->m_summaryFailure);
        }
    } catch (const std::exception &) {
        // No figures to trust: the card with zeros, as before the first reply.
        if (self && serial == self->m_summarySerial)
            self->showSummary(JobInsightsInStoreModel());
    }
}

void TechnicianDashboard::choosePreset(int preset)
{
    if (preset == 8) {
        // m_preset has not changed yet, so it names the entry to return to if the picker is
        // dismissed.
        pickCustomRange(m_preset);
        return;
    }
    const qint64 now = m_context->nowMs ? m_context->nowMs() : Clock::nowMs();
    // A preset that gives no period leaves the range, the frequency and the data on screen
    // untouched.
    const std::optional<TechnicianPeriod> period = technicianPresetPeriod(preset, now);
    if (!period)
        return;
    m_preset = preset;
    m_from = period->from;
    m_to = period->to;
    m_frequency = period->frequency;
    rebuild();
}

void TechnicianDashboard::setCustomRange(QDate first, QDate last)
{
    const TechnicianPeriod period = technicianCustomPeriod(first, last);
    // 8 is the custom entry, so rebuild() selects it in the drop-down even when the range did not
    // come from there.
    m_preset = 8;
    m_from = period.from;
    m_to = period.to;
    m_frequency = period.frequency;
    rebuild();
}

QCoro::Task<void> TechnicianDashboard::pickCustomRange(int previous)
{
    QPointer<TechnicianDashboard> self(this);
    const qint64 now = m_context->nowMs ? m_context->nowMs() : Clock::nowMs();
    // The dashboard can be destroyed while the picker is open, so members are reached through the
    // guarded pointer from here on.
    const std::optional<PickedDays> picked = co_await pickCustomDays(this, now);
    if (!self)
        co_return;
    if (!picked) {
        // Dismissed: the range and the drop-down stay as they were.
        const QSignalBlocker block(self->m_presetBox);
        self->m_presetBox->setCurrentIndex(previous);
        co_return;
    }
    self->setCustomRange(picked->first, picked->second);
}

void TechnicianDashboard::rebuild()
{
    {
        // Keeps the drop-down silent while its index is brought in line with m_preset; the block
        // ends with this scope, before the loads start.
        const QSignalBlocker block(m_presetBox);
        m_presetBox->setCurrentIndex(m_preset);
    }
    // The new range and frequency must be stored before this point, as loadSummary() takes its
    // range from the members.
    m_chart->load(m_from, m_to, m_frequency);
    loadSummary(++m_summarySerial);
    m_table->setRange(m_from, m_to);
}

} // namespace pos
