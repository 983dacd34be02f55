#pragma once

// The technician's job table with its three filter buttons (over due, pending, on hold); a press shows the table
// for that filter.

#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"
#include "route/screen_context.h"

#include <QList>
#include <QWidget>

class QPushButton;
class QVBoxLayout;

namespace pos {

class JobsDataGrid;

class JobTableHomeScreen : public QWidget
{
    Q_OBJECT
public:
    JobTableHomeScreen(StoreModel store, StaffModel staff, TerminalModel terminal, qint64 from, qint64 to,
                       const ScreenContext &context, QWidget *parent = nullptr);

    // Value and label of each filter, in order.
    static const QList<QPair<QString, QString>> &filters();
    const QString &filter() const { return m_filter; }
    void setFilter(const QString &filter);
    // A new range: the table is fetched again for the filter chosen.
    void setRange(qint64 from, qint64 to);
    JobsDataGrid *table() const { return m_table; }

private:
    void rebuildTable();

    StoreModel m_store;
    StaffModel m_staff;
    TerminalModel m_terminal;
    qint64 m_from = 0;
    qint64 m_to = 0;
    const ScreenContext *m_context = nullptr;
    QString m_filter = QStringLiteral("over_due");
    QList<QPushButton *> m_buttons;
    QVBoxLayout *m_tableHolder = nullptr;
    JobsDataGrid *m_table = nullptr;
};

} // namespace pos
