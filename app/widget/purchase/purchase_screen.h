#pragma once

// The frame of the buying screens: the product listing on the left, a thin divider, the billing column on the
// right. The screen owns the search text the listing follows and the visibility flag its scans are checked
// against: on while any part of the screen is visible and no sheet of its own (the batch editor) is open over it.

#include "route/screen_context.h"
#include "widget/purchase/purchase_flow.h"

#include <QWidget>

class QHBoxLayout;

namespace pos {

class SearchTextController;

class PurchaseScreenView : public QWidget
{
    Q_OBJECT
public:
    PurchaseScreenView(const PurchaseFlow &flow, QWidget *parent = nullptr);

    const PurchaseFlow &flow() const { return m_flow; }
    SearchTextController *searchText() const { return m_searchText; }
    QWidget *listing() const { return m_listing; }
    QWidget *billing() const { return m_billing; }

    // Whether scans are handled now: some of the screen is visible and no sheet of its own is open over it.
    bool isScreenVisible() const;
    // The screen's own sheets turn the flag off while they are open.
    void changeVisibility(bool value);

protected:
    // Places the two halves (taking ownership); called once by the flow's screen.
    void setParts(QWidget *listing, QWidget *billing);

private:
    const PurchaseFlow &m_flow;
    SearchTextController *m_searchText = nullptr;
    QHBoxLayout *m_row = nullptr;
    QWidget *m_listing = nullptr;
    QWidget *m_billing = nullptr;
    bool m_visible = true;
};

} // namespace pos
