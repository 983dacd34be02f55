#pragma once

// The three screens that lead into the invoice reports: the administration home's hub (a tab per invoice report
// and one of downloads), the terminal's tiles of the same choice, and the terminal's reserve report tabs. None of
// them fetches anything; each places the reports of other screens and passes them the store (and, in a terminal,
// the session's staff member and terminal). A tab's page is made when the tab is shown and dropped when another is,
// so a report shown again starts from its default filters.

#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"
#include "route/screen_context.h"
#include "util/enum/enums.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QTabWidget;

namespace pos {

class GradientCard;

// A tab view whose pages are made when shown and dropped when left.
class LazyTabs : public QWidget
{
    Q_OBJECT
public:
    using PageFactory = std::function<QWidget *(QWidget *parent)>;

    explicit LazyTabs(QWidget *parent = nullptr);

    void addTab(const QString &text, PageFactory factory);
    QTabWidget *tabs() const { return m_tabs; }
    // The page of the tab shown.
    QWidget *currentPage() const;

private:
    void show(int index);

    QTabWidget *m_tabs;
    QList<PageFactory> m_factories;
    QList<QWidget *> m_holders;
};

class ReportHomeScreen : public QWidget
{
    Q_OBJECT
public:
    ReportHomeScreen(StoreModel store, const ScreenContext &context, QWidget *parent = nullptr);

    // The tabs' texts and their types, in order (the last tab, "Download", has none).
    static const QList<std::pair<QString, InvoiceType>> &reportTabs();
    LazyTabs *tabs() const { return m_tabs; }

private:
    LazyTabs *m_tabs;
};

class InvoiceReportSelectorScreen : public QWidget
{
    Q_OBJECT
public:
    struct Tile
    {
        QString title;
        QString route;
        // None for the tile that leads to the extension history.
        std::optional<InvoiceType> type;
    };
    static const QList<Tile> &tiles();

    explicit InvoiceReportSelectorScreen(const ScreenContext &context, QWidget *parent = nullptr);

    const QList<GradientCard *> &cards() const { return m_cards; }

private:
    QList<GradientCard *> m_cards;
};

class ReservesReportsHomeScreen : public QWidget
{
    Q_OBJECT
public:
    ReservesReportsHomeScreen(StoreModel store, StaffModel staff, std::optional<TerminalModel> terminal,
                              const ScreenContext &context, QWidget *parent = nullptr);

    LazyTabs *tabs() const { return m_tabs; }

private:
    LazyTabs *m_tabs;
};

} // namespace pos
