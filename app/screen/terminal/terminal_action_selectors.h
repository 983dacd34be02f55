#pragma once

// The starting points of the customer and supplier branches while no party is current: find a party, sell or take
// a return without one, or take up a paused cart.

#include "route/screen_context.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

class QLineEdit;
class QVBoxLayout;

namespace pos {

class TerminalCustomerActionSelectorScreen : public QWidget
{
    Q_OBJECT
public:
    explicit TerminalCustomerActionSelectorScreen(const ScreenContext &services, QWidget *parent = nullptr);

private:
    const ScreenContext *m_services = nullptr;
};

class TerminalSupplierActionSelectorScreen : public QWidget
{
    Q_OBJECT
public:
    explicit TerminalSupplierActionSelectorScreen(const ScreenContext &services, QWidget *parent = nullptr);

private:
    const ScreenContext *m_services = nullptr;
};

// The current customer's repair jobs: a status filter and a search over the jobs, and "Create Job". Every change
// of either rebuilds the body, which fetches the list again.
class CustomerServiceTerminalActionScreen : public QWidget
{
    Q_OBJECT
public:
    explicit CustomerServiceTerminalActionScreen(const ScreenContext &services, QWidget *parent = nullptr);

    // The job status choices, value and label, in the order the drop-down offers them.
    static const QList<QPair<QString, QString>> &statusChoices();
    QString status() const { return m_status; }
    QString searchText() const { return m_search; }
    // How many times the body has been built.
    int builds() const { return m_builds; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuildBody();
    void openCreateJob();

    const ScreenContext *m_services = nullptr;
    QString m_status = QStringLiteral("all");
    QString m_search;
    QLineEdit *m_searchField = nullptr;
    QVBoxLayout *m_bodyHolder = nullptr;
    QWidget *m_body = nullptr;
    int m_builds = 0;
};

} // namespace pos
