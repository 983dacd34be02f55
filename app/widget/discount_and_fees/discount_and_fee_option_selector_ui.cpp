#include "widget/discount_and_fees/discount_and_fee_option_selector_ui.h"

#include "util/regx.h"
#include "widget/app_theme.h"
#include "widget/discount_and_fees/discount_and_fee_bloc.h"
#include "widget/formatted_line_edit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace pos {

namespace {

constexpr int kFieldHeight = 48;

QString outlineStyle()
{
    return QStringLiteral("border: 1px solid %1; border-radius: 5px; padding: 0 8px; background: white;")
        .arg(appColorScheme().outline.name());
}

// A caption over its field.
QWidget *labelled(const QString &caption, const QString &objectName, QWidget *field, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(objectName + QStringLiteral("Box"));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto *label = new QLabel(caption, box);
    label->setObjectName(objectName + QStringLiteral("Label"));
    label->setStyleSheet(QStringLiteral("font-size: 13px; color: %1;").arg(appColorScheme().onSurfaceVariant.name()));
    layout->addWidget(label);
    field->setParent(box);
    layout->addWidget(field);
    return box;
}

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
    m_kind->addItem(QStringLiteral("Discount"), int(DiscountFeeType::discount));
    m_kind->addItem(QStringLiteral("Fee"), int(DiscountFeeType::fee));
    m_kind->setFixedHeight(kFieldHeight);
    row->addWidget(labelled(QStringLiteral("Fee or discount"), QStringLiteral("feeOrDiscount"), m_kind, this), 1);

    m_amountType = new QComboBox;
    m_amountType->setObjectName(QStringLiteral("amountTypeField"));
    m_amountType->addItem(QStringLiteral("Fixed"), int(DiscountFeeAmountType::fixed));
    m_amountType->addItem(QStringLiteral("Percentage"), int(DiscountFeeAmountType::percentage));
    m_amountType->setFixedHeight(kFieldHeight);
    row->addWidget(labelled(QStringLiteral("Amount type"), QStringLiteral("amountType"), m_amountType, this), 1);

    auto *amountBox = new QWidget;
    amountBox->setObjectName(QStringLiteral("amountFieldFrame"));
    amountBox->setFixedHeight(kFieldHeight);
    amountBox->setStyleSheet(QStringLiteral("#amountFieldFrame { %1 }").arg(outlineStyle()));
    auto *amountRow = new QHBoxLayout(amountBox);
    amountRow->setContentsMargins(8, 0, 8, 0);
    amountRow->setSpacing(4);
    // The store's currency before the amount; nothing without a store.
    auto *prefix = new QLabel(store ? store->currencySymbol : QString(), amountBox);
    prefix->setObjectName(QStringLiteral("amountPrefix"));
    prefix->setStyleSheet(QStringLiteral("color: black; font-size: 16px;"));
    prefix->setVisible(store != nullptr && !store->currencySymbol.isEmpty());
    amountRow->addWidget(prefix);
    m_amount = new QLineEdit(amountBox);
    m_amount->setObjectName(QStringLiteral("amountField"));
    m_amount->setFrame(false);
    m_amount->setStyleSheet(QStringLiteral("font-size: 16px; background: transparent;"));
    amountRow->addWidget(m_amount, 1);
    row->addWidget(labelled(QStringLiteral("Amount"), QStringLiteral("amount"), amountBox, this), 1);

    installFormatter(m_amount, std::make_shared<AllowFilterFormatter>(regx::filterPositiveWholeAndDecimalNumbers()));
    // After the formatter: the field's text is then what it keeps.
    connect(m_amount, &QLineEdit::textEdited, this, [this] { m_bloc.changeInputAmount(m_amount->text()); });

    connect(m_kind, &QComboBox::activated, this, [this](int index) {
        m_selectedKind = DiscountFeeType(m_kind->itemData(index).toInt());
        m_bloc.changeDiscountFeeType(m_selectedKind);
        m_bloc.changeInputAmount(QString());
    });
    connect(m_amountType, &QComboBox::activated, this, [this](int index) {
        m_selectedAmountType = DiscountFeeAmountType(m_amountType->itemData(index).toInt());
        m_bloc.changeDiscountFeeAmountType(m_selectedAmountType);
        m_bloc.changeInputAmount(QString());
    });

    m_amountSubscription = m_bloc.inputAmount().subscribe(this, [this](const QString &amount) {
        if (m_amount->text() != amount)
            m_amount->setText(amount);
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
    connect(m_field, &QPlainTextEdit::textChanged, this, [this] { m_bloc.changeReason(m_field->toPlainText()); });
}

} // namespace pos
