#pragma once

// What the customer and supplier dashboards' panels share: the info column's frame (a scroll area whose body is
// built again when the window crosses the "LAPTOP_LARGE" width), its captioned values, bank details and ID picture,
// and the figure panels' table-beside-chart body that stacks up to that width and follows the window.

#include "model/bank_account.h"
#include "model/insight/customer_insights.h"
#include "route/screen_context.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QFrame;
class QLabel;
class QPushButton;
class QTableWidget;

namespace pos {

class FlowLayout;
class SaleModel;
class CustomerModel;
class StoreModel;
class SupplierModel;

// True up to the "LAPTOP_LARGE" breakpoint of `widget`'s window.
bool partyPanelNarrow(const QWidget *widget);

// A value in bold over its grey caption; both read back as shown texts.
QWidget *partyCaptioned(const QString &value, const QString &caption, QWidget *parent);
// A selectable shown text in `style`.
QLabel *partyShownLine(const QString &text, const QString &style, QWidget *parent);
QFrame *partyDivider(QWidget *parent);
// "Bank Details" with the name on the card (in capitals), the account number and the sort code between two rules;
// null without an account.
QWidget *partyBankDetails(const std::optional<BankAccountModel> &account, QWidget *parent);
// The ID picture, 260 by 200, opened enlarged when tapped.
QWidget *partyIdPicture(const QString &image, QWidget *parent);

// The info column of a party: the body is built by the subclass, narrow or wide, and again whenever the window
// crosses the breakpoint.
class PartyInfoComponent : public QWidget
{
    Q_OBJECT
public:
    // The texts shown, top to bottom.
    QStringList shownTexts() const;
    QPushButton *downloadButton() const { return m_download; }
    bool isNarrow() const { return m_narrow; }

protected:
    explicit PartyInfoComponent(QWidget *parent);
    void resizeEvent(QResizeEvent *event) override;
    // Builds the body for the window's width; the subclass calls it once it is ready.
    void buildForWindow();
    virtual void buildBody(bool narrow, QWidget *body) = 0;

    QPushButton *m_download = nullptr;

private:
    void build(bool narrow);

    QWidget *m_body = nullptr;
    bool m_narrow = false;
};

// Runs `apply` with whether the window is up to the breakpoint now and again each time `panel` is resized, so
// that a layout decided by that width follows the window; until `owner` (what `apply` changes) goes.
void followPanelWidth(QWidget *panel, QObject *owner, std::function<void(bool narrow)> apply);

// Lays `table` and `chart` side by side in their parts beyond the breakpoint and stacked up to it, following the
// window as it is resized.
QWidget *partyTableBesideChart(QWidget *table, QWidget *chart, int tableParts, int chartParts, QWidget *panel);

// The first five categories of a reply that must be a list ("The categories reply is not a list" otherwise).
QList<TopSellingCategories> readPartyCategories(const Json &data);

// "Recent Sales" / "Recent Purchases" over a table named `tableName` of each line's product, value and payment
// methods; `table` receives it.
QWidget *partyRecentLinesTable(const QString &heading, const QString &tableName, const QList<SaleModel> &lines,
                               const std::function<QString(const SaleModel &)> &value,
                               const std::function<QString(const SaleModel &)> &payment, QWidget *parent,
                               QTableWidget **table);

// The figures panels' money tiles: `amounts` in order, 200 by 132, in a flow of their own; the flow is returned for
// tiles of other kinds to follow.
FlowLayout *addPartyAmountTiles(QWidget *content, const QList<QPair<QString, double>> &amounts,
                                const StoreModel &store);
// "title: shown value" of each money tile shown under `panel`, in order.
QStringList partyAmountTileTexts(const QWidget *panel);
// A count tile, 96 high, whose value reads back as a count; a tap runs `open`.
QWidget *partyCountTile(std::function<void()> open, const QString &value, const QString &title, int width,
                        QWidget *parent);
// The party's transaction history of `store` with the type preset, pushed over `from` (a customer or a supplier, the
// other null); nothing when no module gives that page.
void openPartyHistory(QWidget *from, const ScreenContext &context, const StoreModel &store, int typePreset,
                      const CustomerModel *customer, const SupplierModel *supplier);

} // namespace pos
