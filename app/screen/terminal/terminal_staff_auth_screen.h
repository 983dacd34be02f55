#pragma once

// The staff login of a linked terminal: the store's staff as a grid of photos, and for the member chosen the four
// PIN circles over the pad. What follows a login reaches the screen through the session.

#include "model/json_value.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"
#include "route/screen_context.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <optional>

class QGridLayout;
class QLabel;
class QScrollArea;
class QStackedWidget;

namespace pos {

class BusyIndicator;
class PinCircles;

class TerminalStaffAuthScreen : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 50;

    TerminalStaffAuthScreen(StoreModel store, TerminalModel terminal, const ScreenContext &services,
                            QWidget *parent = nullptr);
    ~TerminalStaffAuthScreen() override;

    const StoreModel &store() const { return m_store; }
    const TerminalModel &terminal() const { return m_terminal; }
    // The members shown in the grid so far, in order.
    const QList<StaffModel> &staffShown() const { return m_staff; }
    // Whether the grid (rather than the PIN entry) is shown.
    bool showsGrid() const;
    // Fetches the next page of the grid when there is one.
    void loadMore();

private:
    void showSelected(const std::optional<StaffModel> &staff);
    void buildPinEntry(const StaffModel &staff);
    void showLoading(bool loading);
    QCoro::Task<void> fetchPage();
    void addCells(const QList<StaffModel> &staff);
    void onScrolled(int value);

    StoreModel m_store;
    TerminalModel m_terminal;
    const ScreenContext *m_services = nullptr;
    QStackedWidget *m_body = nullptr;
    QScrollArea *m_gridArea = nullptr;
    QWidget *m_grid = nullptr;
    QGridLayout *m_gridLayout = nullptr;
    QLabel *m_gridState = nullptr;
    QWidget *m_pinEntry = nullptr;
    PinCircles *m_circles = nullptr;
    BusyIndicator *m_busy = nullptr;
    QWidget *m_photo = nullptr;
    QList<StaffModel> m_staff;
    // The last member's "name" as its document holds it (the record reads it upper-cased): where the next page
    // starts.
    std::optional<JsonValue> m_lastName;
    QString m_lastPath;
    bool m_fetching = false;
    bool m_exhausted = false;
};

} // namespace pos
