#pragma once

// The figure rows of a billing column (sub total, discounts, fee, total, or a return's settlement): a caption and
// an amount a row, some with a close mark that takes an entry off the cart, between thin dividers. Each redraw
// replaces the rows; what the rows say is read back by their names.

#include <QString>
#include <QWidget>

#include <functional>

class QFrame;

namespace pos {

struct BillingFigureRow
{
    // The row's name: its widgets are named name + "Row", "Label", "Amount" and "Remove".
    QString name;
    QString label;
    QString amount;
    QString labelStyle;
    QString amountStyle;
    // With it the row has a close mark that runs it.
    std::function<void()> remove;
    // The close mark before the caption; else after the amount.
    bool removeFirst = false;
    // Beside the caption (the row takes it).
    QWidget *extra = nullptr;
};

class BillingFigures : public QWidget
{
    Q_OBJECT
public:
    explicit BillingFigures(QWidget *parent = nullptr);

    // Takes the rows away (they go a moment later).
    void clear();
    void addRow(const BillingFigureRow &row);
    void addDivider();
    // The shown amount or caption of the row `name`; empty when it is not shown.
    QString amountText(const QString &name) const;
    QString labelText(const QString &name) const;

    // The thin line between groups of rows.
    static QFrame *divider();
};

} // namespace pos
