#pragma once

// The technician's jobs of the range with one filter (over due, pending, on hold): the whole list at once, each row
// with the repair jobs grid's cells and the Manage button (never with checkout).

#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"
#include "route/screen_context.h"
#include "widget/job/job_grid_source.h"

#include <QWidget>

namespace pos {

class PagedGridHolder;

class TechnicianJobsSource : public JobGridSource
{
    Q_OBJECT
public:
    TechnicianJobsSource(StoreModel store, QString status, StaffModel staff, TerminalModel terminal,
                         const ScreenContext &context, std::function<void()> refresh, qint64 nowMs,
                         QObject *parent = nullptr);

    static const QStringList &columnKeys();
    const QString &status() const { return m_status; }
    QWidget *cellWidget(int row, const QString &key, QWidget *parent) override;

protected:
    QCoro::Task<ApiResponse> fetchPage(int page) override;
    Page readPage(const JsonValue &data) override;

private:
    QString m_status;
    StaffModel m_staff;
    TerminalModel m_terminal;
    const ScreenContext *m_context = nullptr;
    std::function<void()> m_refresh;
};

class JobsDataGrid : public QWidget
{
    Q_OBJECT
public:
    JobsDataGrid(StoreModel store, QString status, StaffModel staff, TerminalModel terminal, qint64 from, qint64 to,
                 const ScreenContext &context, QWidget *parent = nullptr);

    // Fetches the list again.
    void refresh();
    PagedGridHolder *holder() const { return m_holder; }
    TechnicianJobsSource *source() const;

private:
    StoreModel m_store;
    QString m_status;
    StaffModel m_staff;
    TerminalModel m_terminal;
    qint64 m_from = 0;
    qint64 m_to = 0;
    const ScreenContext *m_context = nullptr;
    PagedGridHolder *m_holder = nullptr;
};

} // namespace pos
