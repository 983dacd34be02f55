#pragma once

// The large buttons that end every cart screen's billing section. Each draws a fixed label, icon and colour and runs
// the action its screen hands it; a button without an action is drawn disabled (the billing sections hand none
// until their cart has arrived). Placing screens give each button `flex()` shares of its row.
//
// Small screens (a window no wider than the TABLET band, below 992 logical pixels) get the compact form: smaller
// labels on the text buttons, the icon alone on the icon buttons with their text as a tooltip.

#include "model/cart.h"
#include "util/value_stream.h"

#include <QAbstractButton>
#include <QColor>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <limits>
#include <utility>

namespace pos {

using CartButtonAction = std::function<void()>;

class CartActionButton : public QAbstractButton
{
    Q_OBJECT
public:
    int flex() const { return m_flex; }
    bool hasAction() const { return static_cast<bool>(m_action); }
    // Gives the button its action (none: disabled).
    void setAction(CartButtonAction action);
    // The label as shown (upper case where the button says so).
    QString labelText() const { return m_label; }
    bool isCompact() const { return m_compact; }
    // Whether the label is drawn (icon buttons drop it in the compact form).
    bool showsLabel() const;
    int labelPixelSize() const;
    // The label's lines as drawn at `width` (the button's own when negative), the last one cut with an ellipsis
    // when the label does not fit; none when the label is not drawn.
    QStringList labelLines(int width = -1) const;
    QColor background() const { return m_background; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    struct Look
    {
        Look(QString label, QColor background, QIcon icon, int labelSize, int compactLabelSize,
             QString compactTooltip = QString(), bool topGap = false, int width = std::numeric_limits<int>::max())
            : label(std::move(label))
            , background(background)
            , icon(std::move(icon))
            , labelSize(labelSize)
            , compactLabelSize(compactLabelSize)
            , compactTooltip(std::move(compactTooltip))
            , topGap(topGap)
            , width(width)
        {
        }

        QString label;
        QColor background;
        QIcon icon; // none: a text-only button
        int labelSize;
        int compactLabelSize;
        QString compactTooltip; // icon buttons: the tooltip of the compact form
        bool topGap;
        int width; // a bound on the button's width
    };

protected:
    CartActionButton(CartButtonAction action, int flex, Look look, const QString &name, QWidget *parent);

    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void followWindow();
    void updateCompact();
    QRect faceRect() const;

    CartButtonAction m_action;
    int m_flex;
    QString m_label;
    QColor m_background;
    QIcon m_icon;
    int m_labelSize;
    int m_compactLabelSize;
    QString m_compactTooltip;
    bool m_topGap;
    bool m_compact = false;
    QPointer<QWidget> m_window;
};

// "CHECKOUT" on green; 16 instead of 20 on small screens.
class CheckoutCartButton : public CartActionButton
{
    Q_OBJECT
public:
    CheckoutCartButton(CartButtonAction action, int flex, QWidget *parent = nullptr);
};

// "EMPTY CART" on red at 14; with `topGap` 8 above it, level with the captioned drop-downs beside it.
class ClearCartButton : public CartActionButton
{
    Q_OBJECT
public:
    ClearCartButton(CartButtonAction action, int flex, bool topGap = false, QWidget *parent = nullptr);
};

// The label (upper case, 14) after a cart-checkout icon on amber; the icon alone on small screens, with `tooltip`.
class SuspendCartButton : public CartActionButton
{
    Q_OBJECT
public:
    SuspendCartButton(CartButtonAction action, int flex, const QString &label, const QString &tooltip,
                      QWidget *parent = nullptr);
};

// The family's generic icon-and-label button; the icon alone on small screens, with the label in upper case as its
// tooltip. `width` bounds it (unbounded: the full share of its row).
class DiscountCartButton : public CartActionButton
{
    Q_OBJECT
public:
    DiscountCartButton(CartButtonAction action, int flex, const QString &label, const QColor &color,
                       int width = std::numeric_limits<int>::max(), const QIcon &icon = QIcon(),
                       QWidget *parent = nullptr);
};

// "EXTEND BUYBACK" after a plus sign on pink; the icon alone on small screens, tooltip "Extend BuyBack".
class ExtensionCartButton : public CartActionButton
{
    Q_OBJECT
public:
    ExtensionCartButton(CartButtonAction action, int flex, QWidget *parent = nullptr);
};

// The repair-job detail's buttons: 18, or 14 on small screens.
class CancelJobButton : public CartActionButton
{
    Q_OBJECT
public:
    CancelJobButton(CartButtonAction action, int flex, QWidget *parent = nullptr);
};

class UpdateJobStatusButton : public CartActionButton
{
    Q_OBJECT
public:
    UpdateJobStatusButton(CartButtonAction action, int flex, QWidget *parent = nullptr);
};

class AssignTechnicianButton : public CartActionButton
{
    Q_OBJECT
public:
    AssignTechnicianButton(CartButtonAction action, int flex, QWidget *parent = nullptr);
};

// Gives each button its action once `cartStream` has delivered a cart; until then they stay without one, so a
// billing row is disabled while its cart loads. The binding ends with `context`.
StreamSubscription giveActionsWhenCartArrives(const ValueStreamView<CartModel> &cartStream, QObject *context,
                                              QList<std::pair<QPointer<CartActionButton>, CartButtonAction>> actions);

} // namespace pos
