/*
 * Puts a row of filter buttons above a job table and swaps the table when the filter or the range
 * is set. Both setters store their value and then call rebuildTable(), which recolours the buttons
 * and replaces the JobsDataGrid with one built from the current members. The new grid fetches by
 * itself on construction, so no separate load call follows.
 */
#include "screen/staff/technician/jobs_table_home.h"

#include "screen/staff/technician/jobs_table.h"
#include "util/string_extensions.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace pos {

const QList<QPair<QString, QString>> &JobTableHomeScreen::filters()
{
    static const QList<QPair<QString, QString>> list = {
        {QStringLiteral("over_due"), titleCaseChar(QStringLiteral("over due"))},
        {QStringLiteral("pending"), QStringLiteral("Pending")},
        {QStringLiteral("hold"), titleCaseChar(QStringLiteral("on hold"))},
    };
    return list;
}

JobTableHomeScreen::JobTableHomeScreen(StoreModel store, StaffModel staff, TerminalModel terminal, qint64 from,
                                       qint64 to, const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_staff(std::move(staff))
    , m_terminal(std::move(terminal))
    , m_from(from)
    , m_to(to)
    , m_context(&context)
{
    setObjectName(QStringLiteral("jobTableHomeScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    // The value travels with the button as its "filter" property; rebuildTable() compares that
    // with m_filter to find the chosen one.
    for (const auto &[value, label] : filters()) {
        auto *button = new QPushButton(label, this);
        button->setObjectName(QStringLiteral("jobFilter_") + value);
        button->setProperty("filter", value);
        // The init capture copies the string into the handler, so a later click has a value of its
        // own to pass on.
        connect(button, &QPushButton::clicked, this, [this, value = value] { setFilter(value); });
        row->addWidget(button);
        m_buttons.append(button);
    }
    row->addStretch();
    column->addLayout(row);
    m_tableHolder = new QVBoxLayout;
    column->addLayout(m_tableHolder, 1);
    // Has to come after m_tableHolder is set, since rebuildTable() adds the table to it.
    rebuildTable();
}

void JobTableHomeScreen::setFilter(const QString &filter)
{
    m_filter = filter;
    rebuildTable();
}

void JobTableHomeScreen::setRange(qint64 from, qint64 to)
{
    m_from = from;
    m_to = to;
    rebuildTable();
}

void JobTableHomeScreen::rebuildTable()
{
    for (QPushButton *button : m_buttons) {
        const bool chosen = button->property("filter").toString() == m_filter;
        button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 5px; "
                                             "padding: 8px 16px; }")
                                  .arg(chosen ? QStringLiteral("#2196f3") : QStringLiteral("#9e9e9e")));
    }
    // Hiding takes the old table out of view at once; deleteLater() leaves its destruction to the
    // event loop, so calls still running in it can finish.
    if (m_table) {
        m_table->hide();
        m_table->deleteLater();
    }
    m_table = new JobsDataGrid(m_store, m_filter, m_staff, m_terminal, m_from, m_to, *m_context, this);
    m_tableHolder->addWidget(m_table);
}

} // namespace pos
