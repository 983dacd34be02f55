#pragma once

// The list of the stock-transfer action screens (create, cancel a sent item, accept or cancel a received one): a
// "Select product"/"Add product" button, the header row "Product", "SKU", "Cost", "Stock", "Total cost",
// "Quantity", one line per ticked row with its quantity field and a remove button, and under the last line the
// summary and the screen's action button. With no line, a band with a button back to the list instead.
//
// The lines follow the screen's bloc: setRows is called at every publication, and only a change of the rows
// themselves builds the lines again, so the field being typed in keeps the keyboard.

#include "model/store.h"
#include "screen/transfer_stock/transfer_quantity.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace pos {

struct TransferFormRow
{
    QString key;
    QString name;
    QString condition;
    std::optional<QString> image;
    QString sku;
    double costPrice = 0;
    int stock = 0;
    QString quantity;
};

class TransferLinesForm : public QWidget
{
    Q_OBJECT
public:
    using Validator = std::function<std::optional<QString>(const QString &text, int stock)>;

    // `store` formats the money; `addLabel` is the button over the lines, `emptyLabel` the band's button.
    TransferLinesForm(StoreModel store, QString addLabel, QString emptyLabel, QColor emptyColor, Validator validator,
                      QWidget *parent = nullptr);

    void setRows(const QList<TransferFormRow> &rows);
    const QList<TransferFormRow> &rows() const { return m_rows; }
    // Shows every line's message; true when all pass.
    bool validateAll();
    // The place under the last line, right of the summary, for the screen's action button.
    void setActionButton(QWidget *button);

    QLineEdit *quantityField(const QString &key) const;
    QLabel *messageLabel(const QString &key) const;
    QLabel *totalLabel(const QString &key) const;
    QPushButton *removeButton(const QString &key) const;
    QLabel *summary() const { return m_summary; }

    // "1 variant on transfer", "2 variants on transfer".
    static QString summaryText(qsizetype count);

signals:
    void quantityEdited(const QString &key, int quantity);
    void removeRequested(const QString &key);
    void backRequested();

private:
    struct Line
    {
        QPointer<QLineEdit> field;
        QPointer<QLabel> message;
        QPointer<QLabel> total;
        QPointer<QPushButton> remove;
        bool touched = false;
    };

    void rebuild();
    void update(const TransferFormRow &row);
    QWidget *headerRow(QWidget *parent) const;
    QWidget *buildLine(const TransferFormRow &row, QWidget *parent);
    bool check(const QString &key, bool show);
    QString money(double amount) const;

    StoreModel m_store;
    QString m_addLabel;
    QString m_emptyLabel;
    QColor m_emptyColor;
    Validator m_validator;
    QList<TransferFormRow> m_rows;
    QHash<QString, Line> m_lines;
    QVBoxLayout *m_layout;
    QWidget *m_content = nullptr;
    QLabel *m_summary = nullptr;
    QPointer<QWidget> m_action;
    bool m_built = false;
};

} // namespace pos
