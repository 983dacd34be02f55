#pragma once

// Pieces the stock-transfer grids share: the status chip colours, the tick rule of transfer items, the select-all
// heading of a tick-box column, the floating buttons with a count badge and the list screens' search header.

#include "util/api/api_response.h"

#include <QColor>
#include <QIcon>
#include <QPushButton>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QWidget;

namespace pos {

class PagedGridView;
class SuggestionField;

namespace transfer {

// The chip of a status, tested on the lower-cased status: orange for "pending", red for "cancel" or "reject",
// brown for "partially transferred" (the transfer lists only; `transferList`), green otherwise.
QColor statusColor(const QString &status, bool transferList);
// Items cancelled or (partly) transferred cannot be ticked.
bool isTickable(const QString &status);
// The text of a cell: "-" for an empty value.
QString orDash(const QString &text);
// The select-all heading's box: clear, or the mixed mark while anything is ticked.
QIcon selectAllIcon(bool mixed);
QString selectAllText(bool mixed);
// Runs `toggle` when the heading of the grid's first column is pressed.
void onSelectAllPressed(PagedGridView *grid, std::function<void()> toggle);

// The sort fields and directions of the item lists and the picker, (label, value).
const QList<QPair<QString, QString>> &sortFields();
const QList<QPair<QString, QString>> &sortDirections();

// Suggestions of the autocomplete replies: the typed text, then the other names; only the typed text when the
// request fails.
QCoro::Task<QStringList> suggestionsOf(QString text, std::function<QCoro::Task<ApiResponse>(QString)> ask);

// The search header of the picker and the item lists: the search box with its suggestions and the two sort boxes.
struct SearchSortControls
{
    SuggestionField *search = nullptr;
    QComboBox *sortField = nullptr;
    QComboBox *sortDirection = nullptr;
};
// Adds the three to `row` (of `bar`). Each typed text, chosen suggestion or sort choice is written into the
// screen's `query`, `orderBy` or `sortBy` (a blank choice: "name", "asc") and runs `changed`; `owner` (the screen
// that holds the three texts) bounds the connections.
SearchSortControls addSearchSortControls(QHBoxLayout *row, QWidget *bar, QObject *owner,
                                         std::function<QCoro::Task<ApiResponse>(QString)> ask, QString *query,
                                         QString *orderBy, QString *sortBy, std::function<void()> changed);
// Sorting is of the whole list: the sort boxes are off while a search text is typed. The search box is a fifth of
// the window wide.
void fitSearchSortControls(const SearchSortControls &controls, const QWidget *window, bool sortable);

} // namespace transfer

// An extended floating button with a round badge before its label: "Proceed transfer", "Cancel", "Accept".
class CountBadgeButton : public QPushButton
{
    Q_OBJECT
public:
    CountBadgeButton(const QString &label, QColor color, QWidget *parent = nullptr);
    void setCount(qsizetype count);
    QString badgeText() const;
    QString labelText() const;
    // Wide enough for the badge and the whole label.
    QSize sizeHint() const override;

private:
    QLabel *m_badge;
    QLabel *m_label;
};

} // namespace pos
