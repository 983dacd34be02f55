/*
 * Builds the input row and the reason field of the page and wires both to the bloc. An edit or a
 * choice goes from the field to the bloc. The amount also comes back through the inputAmount()
 * stream, so an amount published elsewhere reaches the field as well. Kind, amount kind and reason
 * travel one way only: these widgets do not listen for them. Choosing a kind or an amount kind
 * publishes the choice first and then an empty amount.
 */
#include "widget/discount_and_fees/discount_and_fee_option_selector_ui.h"

#include "util/regx.h"
#include "widget/app_theme.h"
#include "widget/controls/drop_down_widget.h"
#include "widget/controls/responsive_helper.h"
#include "widget/controls/text_field_price_prefix.h"
#include "widget/discount_and_fees/discount_and_fee_bloc.h"
#include "widget/formatted_line_edit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegion>
#include <QVBoxLayout>

namespace pos {

namespace {

// Height of the outline alone; a field with a label on its edge is taller by the overhang, 48 + 8
// = 56.
constexpr int kFieldHeight = 48;
// How far a field label reaches above its outline, as on the shared drop-down.
constexpr int kDiscountAndFeeOptionSelectorUiLabelOverhang = 8;

// Bare declarations without a selector. The caller wraps them in one, since a style sheet without
// a selector would also put the border on child widgets such as scroll bars.
QString outlineStyle()
{
    return QStringLiteral("border: 1px solid %1; border-radius: 5px; padding: 0 8px; background: white;")
        .arg(appColorScheme().outline.name());
}

// An outlined text field whose label sits in the outline's top edge, like the drop-downs beside it.
class OutlinedAmountField : public QFrame
{
public:
    // Takes over `edit` and `prefix` by making them its children, so they are deleted with the
    // frame.
    OutlinedAmountField(const QString &label, QLineEdit *edit, QWidget *prefix, QWidget *parent)
        : QFrame(parent)
    {
        setObjectName(QStringLiteral("amountFieldFrame"));
        auto *row = new QHBoxLayout(this);
        // The top margin skips the overhang plus the outline's own pixel, the bottom margin one
        // pixel, so the row stays inside the painted outline.
        row->setContentsMargins(12, kDiscountAndFeeOptionSelectorUiLabelOverhang + 1, 8, 1);
        row->setSpacing(4);
        prefix->setParent(this);
        row->addWidget(prefix);
        edit->setParent(this);
        row->addWidget(edit, 1);
        m_label = new QLabel(label, this);
        m_label->setObjectName(QStringLiteral("amountLabel"));
        QFont font = m_label->font();
        font = scaledFont(font, 0.85);
        m_label->setFont(font);
        m_label->setStyleSheet(QStringLiteral("QLabel { color: #616161; background: transparent; padding: 0 4px; }"));
        // The label is in no layout, so it has to be sized by hand. paintEvent() cuts the outline
        // by this geometry.
        m_label->adjustSize();
        setFixedHeight(kFieldHeight + kDiscountAndFeeOptionSelectorUiLabelOverhang);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QFrame::resizeEvent(event);
        // At y = 0 the label spans the outline's top edge, which is painted at y = 8.
        m_label->move(10, 0);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0x9e, 0x9e, 0x9e), 1));
        // Leaves a gap in the outline where the label sits. The label's background is transparent,
        // so the line would otherwise run through its text.
        painter.setClipRegion(QRegion(rect()).subtracted(QRegion(m_label->geometry())));
        const double radius = RoundedCorner::elevatedButton();
        // The half-pixel offsets centre the one-pixel pen on whole pixels: from y = 8.5 with
        // height 47 the line covers rows 8 to 55, the last row of the 56 pixel frame.
        painter.drawRoundedRect(
            QRectF(0.5, kDiscountAndFeeOptionSelectorUiLabelOverhang + 0.5, width() - 1.0, kFieldHeight - 1.0), radius,
            radius);
    }

private:
    QLabel *m_label;
};

} // namespace

DiscountAndFeeOptionSelectorUI::DiscountAndFeeOptionSelectorUI(const StoreModel *store, QWidget *parent)
    : QWidget(parent)
    , m_bloc(DiscountAndFeeBlocProvider::of(parent))
{
    setObjectName(QStringLiteral("discountAndFeeOptionSelector"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);

    m_kind = new QComboBox;
    m_kind->setObjectName(QStringLiteral("feeOrDiscountField"));
    // The item data carries the enum value and the handlers read that, not the index. The first
    // item is preselected without a signal, so it must stay equal to the initial m_selectedKind;
    // the same goes for the amount kinds below.
    m_kind->addItem(QStringLiteral("Discount"), int(DiscountFeeType::discount));
    m_kind->addItem(QStringLiteral("Fee"), int(DiscountFeeType::fee));
    auto *kindBox =
        new DropDownWidget(m_kind, QStringLiteral("Fee or discount"), std::nullopt, false, kFieldHeight, this);
    kindBox->setObjectName(QStringLiteral("feeOrDiscountDropDown"));
    row->addWidget(kindBox, 1);

    m_amountType = new QComboBox;
    m_amountType->setObjectName(QStringLiteral("amountTypeField"));
    m_amountType->addItem(QStringLiteral("Fixed"), int(DiscountFeeAmountType::fixed));
    m_amountType->addItem(QStringLiteral("Percentage"), int(DiscountFeeAmountType::percentage));
    auto *amountTypeBox =
        new DropDownWidget(m_amountType, QStringLiteral("Amount type"), std::nullopt, false, kFieldHeight, this);
    amountTypeBox->setObjectName(QStringLiteral("amountTypeDropDown"));
    row->addWidget(amountTypeBox, 1);

    m_amount = new QLineEdit;
    m_amount->setObjectName(QStringLiteral("amountField"));
    m_amount->setFrame(false);
    m_amount->setStyleSheet(QStringLiteral("font-size: 16px; background: transparent;"));
    // The store's currency before the amount; nothing without a store.
    auto *prefix = new TextFieldPricePrefix(store ? std::optional<StoreModel>(*store) : std::nullopt);
    prefix->setObjectName(QStringLiteral("amountPrefix"));
    row->addWidget(new OutlinedAmountField(QStringLiteral("Amount"), m_amount, prefix, this), 1);
    row->setAlignment(Qt::AlignBottom);

    installFormatter(m_amount, std::make_shared<AllowFilterFormatter>(regx::filterPositiveWholeAndDecimalNumbers()));
    // After the formatter: the field's text is then what it keeps.
    connect(m_amount, &QLineEdit::textEdited, this, [this] { m_bloc.changeInputAmount(m_amount->text()); });

    // activated() reports user choices only, and also fires when the current item is picked again,
    // which clears the amount too.
    connect(m_kind, &QComboBox::activated, this, [this](int index) {
        m_selectedKind = DiscountFeeType(m_kind->itemData(index).toInt());
        m_bloc.changeDiscountFeeType(m_selectedKind);
        m_bloc.changeInputAmount(QString());
    });
    // The amount is emptied because its meaning changes with the kind: a typed 15 would otherwise
    // turn from 15 in currency into 15 percent.
    connect(m_amountType, &QComboBox::activated, this, [this](int index) {
        m_selectedAmountType = DiscountFeeAmountType(m_amountType->itemData(index).toInt());
        m_bloc.changeDiscountFeeAmountType(m_selectedAmountType);
        m_bloc.changeInputAmount(QString());
    });

    // setText() does not emit textEdited, so an amount written here is not published a second time
    // through that connection.
    m_amountSubscription = m_bloc.inputAmount().subscribe(this, [this](const QString &amount) {
        // Equal text is left alone, as setText() would drop the field's undo history.
        if (m_amount->text() != amount)
            m_amount->setText(amount);
        // The cursor goes to the end on each delivery, also when the text already matched.
        m_amount->setCursorPosition(int(amount.size()));
    });
}

DiscountAndFeeOptionSelectorUI::~DiscountAndFeeOptionSelectorUI() = default;

DiscountAndFeeReason::DiscountAndFeeReason(QWidget *parent)
    : QWidget(parent)
    , m_bloc(DiscountAndFeeBlocProvider::of(parent))
{
    setObjectName(QStringLiteral("discountAndFeeReason"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_field = new QPlainTextEdit(this);
    m_field->setObjectName(QStringLiteral("reasonField"));
    m_field->setPlaceholderText(QStringLiteral("Reason (optional)"));
    m_field->setToolTip(QStringLiteral("Reason (optional)"));
    m_field->setStyleSheet(QStringLiteral("QPlainTextEdit { %1 font-size: 15px; }").arg(outlineStyle()));
    layout->addWidget(m_field);

    // Five lines tall; longer reasons scroll.
    m_field->setFixedHeight(5 * m_field->fontMetrics().lineSpacing() + 2 * int(m_field->document()->documentMargin()) +
                            14);
    // Publishes the whole text on every change, line breaks included.
    connect(m_field, &QPlainTextEdit::textChanged, this, [this] { m_bloc.changeReason(m_field->toPlainText()); });
}

} // namespace pos
