#pragma once

// A technician's home on the terminal: for the range chosen in the app bar, a greeting, the store's repair job
// counts over time, the technician's job summary by status and the table of jobs over due, pending or on hold.

#include "model/insight/job_insights.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"
#include "route/screen_context.h"

#include <QWidget>

#include <QCoroTask>

#include <optional>

class QComboBox;
class QLabel;
class QStackedLayout;

namespace pos {

class JobTableHomeScreen;
class TechnicianRepairCountChart;
class FlowLayout;

class TechnicianDashboard : public QWidget
{
    Q_OBJECT
public:
    // The session must hold the staff member, the store and the terminal.
    explicit TechnicianDashboard(const ScreenContext &context, QWidget *parent = nullptr);

    int selectedPreset() const { return m_preset; }
    qint64 from() const { return m_from; }
    qint64 to() const { return m_to; }
    const QString &frequency() const { return m_frequency; }
    QComboBox *presetBox() const { return m_presetBox; }
    TechnicianRepairCountChart *chart() const { return m_chart; }
    JobTableHomeScreen *table() const { return m_table; }
    // The five summary figures shown, in order ("0" each before the first reply).
    QStringList summaryValues() const;
    // The reply's message when the summary was refused, else empty.
    QString summaryFailure() const;

    // Presets 0 to 7 take their range now; 8 opens the range picker.
    void choosePreset(int preset);
    void setCustomRange(QDate first, QDate last);

private:
    void rebuild();
    QCoro::Task<void> loadSummary(quint64 serial);
    QCoro::Task<void> pickCustomRange(int previous);
    void showSummary(const JobInsightsInStoreModel &insight);

    const ScreenContext *m_context = nullptr;
    int m_preset = 2;
    QString m_frequency = QStringLiteral("weekly");
    qint64 m_from = 0;
    qint64 m_to = 0;
    quint64 m_summarySerial = 0;
    QComboBox *m_presetBox = nullptr;
    QLabel *m_greeting = nullptr;
    TechnicianRepairCountChart *m_chart = nullptr;
    QStackedLayout *m_summaryStack = nullptr;
    QWidget *m_summaryCard = nullptr;
    QLabel *m_summaryFailure = nullptr;
    QList<QWidget *> m_chips;
    FlowLayout *m_chipsLayout = nullptr;
    JobTableHomeScreen *m_table = nullptr;
};

} // namespace pos
