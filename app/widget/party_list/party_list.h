#pragma once

// What the customer and supplier lists share: the query a list's grid pages, the list screen's frame (title, the
// search field with its suggestions, the sort field and direction, the add button, the grid under them), the grid
// source's picture, wallet and dashboard cells, the delete confirmation of a row and the texts of the cells.

#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"
#include "route/screen_context.h"
#include "util/api/api_response.h"
#include "widget/controls/picture_viewer.h"
#include "widget/grid/keyed_paged_grid_source.h"
#include "widget/grid/paged_grid_view.h"

#include <QIcon>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

class QComboBox;
class QPushButton;
class QTimer;
class QToolButton;

namespace pos {

class CustomAlertDialog;
class SuggestionField;

// "05 March 2024 ,03:07 PM" of an epoch time, in local time.
QString partyListDateText(qint64 epochMs);
// The wallet cell's label: the store's currency symbol, a blank and the balance with the store's decimals.
QString partyWalletText(const StoreModel &store, double balance);

// The icons of the party rows and ledgers, drawn in `colour`.
QIcon partyPersonIcon(const QColor &colour);
QIcon partyPersonAddIcon(const QColor &colour);
QIcon partyVanIcon(const QColor &colour);
QIcon partyEditIcon(const QColor &colour);
QIcon partyDeleteIcon(const QColor &colour);
QIcon partyWalletIcon(const QColor &colour);
QIcon partyRefreshIcon(const QColor &colour);
// The picture column's header: a framed landscape.
QIcon partyPictureHeaderIcon();
// Opens a party's edit page over `view`; a save runs `refresh`.
QCoro::Task<void> openPartyEdit(QWidget *view, QWidget *edit, std::function<void()> refresh);
// A row's icon action: 22-pixel icon, the tip, no frame until hovered.
QToolButton *partyIconButton(const QString &objectName, const QIcon &icon, const QString &tip, QWidget *parent);

// What a party list's grid pages, and what its rows hand to the screens they open.
struct PartyListQuery
{
    StoreModel store;
    std::optional<TerminalModel> terminal;
    std::optional<StaffModel> staff;
    QString query;
    QString orderBy = QStringLiteral("name");
    QString sortBy = QStringLiteral("asc");
};

// The list screen's frame. The subclass gives its grid holder, its suggestions and its create screen, and builds the
// grid again at each rebuild(); the header writes the search text (500 ms after the last edit, or at once for a
// chosen suggestion) and the sort choices into query() and rebuilds.
class PartyListScreen : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kDebounceMs = 500;

    struct Texts
    {
        QString objectName;
        QString title;
        QString addText;
        QIcon addIcon;
        QIcon addIconOnPrimary;
        QList<QPair<QString, QString>> sortFields;
    };

    const PartyListQuery &query() const { return m_query; }
    SuggestionField *searchField() const { return m_search; }
    QComboBox *orderBox() const { return m_orderBox; }
    QComboBox *directionBox() const { return m_directionBox; }
    QPushButton *addButton() const { return m_addButton; }

protected:
    PartyListScreen(StoreModel store, std::optional<TerminalModel> terminal, std::optional<StaffModel> staff,
                    Texts texts, const ScreenContext &services, QWidget *parent);

    // Places the grid holder under the header; call once from the constructor, then rebuild().
    void setGrid(QWidget *grid);
    virtual void rebuild() = 0;
    virtual QCoro::Task<QStringList> suggest(QString text) = 0;
    // The create screen over this one; true when it saved.
    virtual QCoro::Task<bool> openCreate() = 0;

    // The names the store's parties suggest for `text` (the text itself first; only the text when the request
    // fails), asked with `autocomplete`.
    using Autocomplete = QCoro::Task<ApiResponse> (*)(const QString &query, const StoreModel &store);
    QCoro::Task<QStringList> suggestNames(QString text, Autocomplete autocomplete);
    // Opens `page` (a create screen) over this one; true when it saved.
    QCoro::Task<bool> openCreatePage(QWidget *page);
    void resizeEvent(QResizeEvent *event) override;

    const ScreenContext *m_services = nullptr;

private:
    QCoro::Task<void> create();

    PartyListQuery m_query;
    Texts m_texts;
    SuggestionField *m_search = nullptr;
    QComboBox *m_orderBox = nullptr;
    QComboBox *m_directionBox = nullptr;
    QPushButton *m_addButton = nullptr;
    QTimer *m_debounce = nullptr;
};

// The route path of the page `shownOn` is shown on (whatever page is on top now); when it lies on no routed page,
// the router's location, none without a router.
QString currentRoutePath(const QWidget *shownOn, const ScreenContext &services);

// The rows of a party grid: 70 high, parted by lines only.
void setPartyGridRows(PagedGridTable *table);

// A party grid holder: each build() fetches the first page, shows the busy page, the failure, the create button
// of the search ("Create Customer \"q\"") or the grid with rows 70 high parted by lines.
class PartyGridTable : public PagedGridHolder
{
    Q_OBJECT
public:
    using PagedGridHolder::PagedGridHolder;

protected:
    // `createRoute` is pushed with the search text when nothing was found.
    void buildGrid(const PartyListQuery &query, const ScreenContext &services, const QString &emptyText,
                   const QString &createRoute, FetchFirstPage fetch, MakeSource makeSource);

    // The grid of one kind of party: `Page` is the reply's record, read with its fromJson, `records` its rows;
    // the source is a `Source`, and its refresh builds this holder again (while it lives).
    template<typename Source, typename Page, typename Record, typename Holder>
    void buildPartyGrid(Holder *holder, const PartyListQuery &query, const ScreenContext &services,
                        const QString &emptyText, const QString &createRoute, FetchFirstPage fetch,
                        QList<Record> Page::*records)
    {
        QPointer<Holder> self(holder);
        buildGrid(query, services, emptyText, createRoute, std::move(fetch),
                  [self, query, services = &services, records](const JsonValue &data) -> PagedGridSource * {
                      Page page = Page::fromJson(data.get());
                      if ((page.*records).isEmpty() || !self)
                          return nullptr;
                      // Read when the rows are made, not when the grid was: a routed screen is built before the
                      // router shows it, so its route is known only by now.
                      const QString routePath = currentRoutePath(self, *services);
                      QPointer<Holder> table = self;
                      return new Source(std::move(page.*records), query, routePath, self, *services, [table] {
                          if (table)
                              table->refresh();
                      });
                  });
    }
};

// The shared cells of a party row: "image" a picture that opens a full view, "wallet" a text button that opens the
// party's ledger, "dashboard" a text button. `Record` has `id` and an optional `image`.
template<typename Record>
class PartyGridSource : public KeyedPagedGridSource<Record>
{
public:
    static constexpr int kPictureSide = 44;

    PartyGridSource(QList<GridColumn> columns, PartyListQuery query, QString routePath, QWidget *context,
                    const ScreenContext &services, std::function<void()> refresh)
        : KeyedPagedGridSource<Record>(std::move(columns))
        , m_query(std::move(query))
        , m_routePath(std::move(routePath))
        , m_context(context)
        , m_services(&services)
        , m_refresh(std::move(refresh))
    {
    }

    const PartyListQuery &query() const { return m_query; }
    const QString &routePath() const { return m_routePath; }

    void activate(int row, const QString &key) override
    {
        if (row < 0 || row >= this->rowCount() || !m_context)
            return;
        const Record shown = this->record(row);
        if (key == QLatin1String("image")) {
            if (shown.image && !shown.image->isEmpty())
                PictureViewer::open(*shown.image, m_context);
        } else if (key == QLatin1String("wallet")) {
            openLedger(shown);
        } else if (key == QLatin1String("dashboard")) {
            openDashboard(shown);
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override
    {
        if (orientation == Qt::Horizontal && section == 0 && role == Qt::DecorationRole)
            return partyPictureHeaderIcon();
        return KeyedPagedGridSource<Record>::headerData(section, orientation, role);
    }

protected:
    virtual void openLedger(const Record &record) = 0;
    virtual void openDashboard(const Record &record) = 0;

    QVariant cellData(int row, int column, int role) const override
    {
        const QString &key = this->columns().at(column).key;
        if (key == QLatin1String("image")) {
            const Record &shown = this->record(row);
            const QString address = shown.image.value_or(QString());
            if (role == Qt::DecorationRole)
                return this->cellPicture(address, kPictureSide);
            if (role == PagedGridSource::ClickableRole)
                return !address.isEmpty();
            if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
                return QString();
            if (role == Qt::TextAlignmentRole)
                return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
            return {};
        }
        if ((key == QLatin1String("wallet") || key == QLatin1String("dashboard")) &&
            role == PagedGridSource::ButtonRole)
            return true;
        if (key == QLatin1String("actions") && (role == Qt::DisplayRole || role == Qt::ToolTipRole))
            return QString();
        return PagedGridSource::cellData(row, column, role);
    }

    PartyListQuery m_query;
    QString m_routePath;
    QPointer<QWidget> m_context;
    const ScreenContext *m_services = nullptr;
    std::function<void()> m_refresh;
};

// The delete confirmation of a party row: "Delete " and the name, the question, "Cancel" and a red "Delete".
// While the request runs the red button reads "Deleting..." and ignores presses and "Cancel" is disabled; success
// toasts `deletedText`, runs the refresh and closes; a failure closes and toasts the reply's message.
class PartyDeleteAction : public QObject
{
    Q_OBJECT
public:
    using Remove = std::function<QCoro::Task<ApiResponse>()>;

    PartyDeleteAction(QWidget *row, QString name, QString question, QString deletedText, Remove remove,
                      std::function<void()> refresh);

    void open();
    CustomAlertDialog *dialog() const;
    bool isDeleting() const { return m_deleting; }

private:
    QCoro::Task<void> remove();
    void showBusy(bool busy);

    QPointer<QWidget> m_row;
    QString m_name;
    QString m_question;
    QString m_deletedText;
    Remove m_remove;
    std::function<void()> m_refresh;
    QPointer<CustomAlertDialog> m_dialog;
    bool m_deleting = false;
};

} // namespace pos
