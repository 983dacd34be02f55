/*
 * Shows the rows of a transfer as a card with one editable quantity per line, and reports edits
 * and removals instead of applying them. A typed quantity or a removal leaves as a signal, and the
 * rows change only when setRows is called with the new list. If the keys and their order are
 * unchanged, setRows refreshes the existing lines; otherwise it rebuilds the whole card. The map
 * m_lines ties each row's key to the widgets of the current card and remembers which lines the
 * user has touched, which decides whether a refresh shows validation messages.
 */
#include "screen/transfer_stock/transfer_lines_form.h"

#include "platform/platform_helpers.h"
#include "util/helper.h"
#include "util/money.h"
#include "widget/controls/fixed_size_network_image.h"
#include "widget/controls/line_icons.h"
#include "widget/controls/picture_viewer.h"
#include "widget/responsive_breakpoints.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace pos {

namespace {

// The order matters: buildLine puts its cells at the same column indexes, 0 to 5.
const QStringList kHeadings{QStringLiteral("Product"), QStringLiteral("SKU"),        QStringLiteral("Cost"),
                            QStringLiteral("Stock"),   QStringLiteral("Total cost"), QStringLiteral("Quantity")};

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color:#E0E0E0;"));
    return line;
}

// Six equal columns.
QGridLayout *sixColumns()
{
    // The grid has no parent yet, so the caller must set it on a widget, which then owns it. The
    // heading and each line have separate grids; shared margins, spacing and stretch are what line
    // their columns up.
    auto *grid = new QGridLayout;
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setHorizontalSpacing(12);
    for (int i = 0; i < 6; ++i)
        grid->setColumnStretch(i, 1);
    return grid;
}

QLabel *cellText(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

// Only the outer layout is made here. The card appears with the first setRows call.
TransferLinesForm::TransferLinesForm(StoreModel store, QString addLabel, QString emptyLabel, QColor emptyColor,
                                     Validator validator, QWidget *parent)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_addLabel(std::move(addLabel))
    , m_emptyLabel(std::move(emptyLabel))
    , m_emptyColor(emptyColor)
    , m_validator(std::move(validator))
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("transferLinesForm"));
    m_layout->setContentsMargins(0, 0, 0, 0);
}

// Counts rows, not pieces: 1 gives "1 variant on transfer", while 0 and 2 give "variants".
QString TransferLinesForm::summaryText(qsizetype count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" variant") : QStringLiteral(" variants")) +
           QStringLiteral(" on transfer");
}

QString TransferLinesForm::money(double amount) const
{
    return moneyWithSymbol(m_store.currencySymbol, amount, m_store.decimal);
}

// Before the first build the button is only remembered, and rebuild places it later. Afterwards
// the card is rebuilt at once to take it in.
void TransferLinesForm::setActionButton(QWidget *button)
{
    m_action = button;
    if (m_built)
        rebuild();
}

// Keys are compared position by position. Going from A, B to A, B with a new quantity updates in
// place, which keeps the field being typed in, its focus and its touched mark. Going to B, A or to
// A alone rebuilds. The first call always builds, even for an empty list.
void TransferLinesForm::setRows(const QList<TransferFormRow> &rows)
{
    bool sameKeys = m_built && rows.size() == m_rows.size();
    for (qsizetype i = 0; sameKeys && i < rows.size(); ++i)
        sameKeys = rows.at(i).key == m_rows.at(i).key;
    // Stored before the lines are updated, because check looks up the stock in m_rows.
    m_rows = rows;
    if (!sameKeys) {
        rebuild();
        return;
    }
    for (const TransferFormRow &row : rows)
        update(row);
}

QWidget *TransferLinesForm::headerRow(QWidget *parent) const
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("transferHeaderRow"));
    QGridLayout *grid = sixColumns();
    row->setLayout(grid);
    for (int i = 0; i < kHeadings.size(); ++i) {
        auto *label = new QLabel(kHeadings.at(i), row);
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
        grid->addWidget(label, 0, i);
    }
    return row;
}

// Replaces the whole card from m_rows. Touched marks are lost with the old lines, so messages stay
// hidden until the user edits again or validateAll runs.
void TransferLinesForm::rebuild()
{
    m_built = true;
    // The action button belongs to the caller but sits inside the card. It is detached first, or
    // deleting the card would delete it too.
    if (m_action)
        m_action->setParent(nullptr);
    delete m_content;
    // The entries point to widgets just deleted with the card, so they go before new lines are
    // added.
    m_lines.clear();
    m_summary = nullptr;
    m_content = new QFrame(this);
    m_content->setObjectName(QStringLiteral("transferLinesCard"));
    m_content->setStyleSheet(QStringLiteral("#transferLinesCard { background: white; border: 1px solid #E0E0E0;"
                                            " border-radius: 6px; }"));
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(8, 8, 8, 8);

    auto *add = new QPushButton(lineIcon(LineIcon::plus, getPrimaryColor()), m_addLabel, m_content);
    add->setObjectName(QStringLiteral("addMoreProducts"));
    add->setFlat(true);
    connect(add, &QPushButton::clicked, this, &TransferLinesForm::backRequested);
    auto *addRow = new QHBoxLayout;
    addRow->addWidget(add);
    addRow->addStretch(1);
    column->addLayout(addRow);
    column->addWidget(headerRow(m_content));
    column->addWidget(divider(m_content));

    // Without rows the card shows a band with a button that sends the same backRequested signal as
    // the add button. There is no summary, and the action button stays detached and hidden.
    if (m_rows.isEmpty()) {
        auto *band = new QWidget(m_content);
        band->setFixedHeight(120);
        auto *bandRow = new QHBoxLayout(band);
        auto *empty = new QPushButton(style()->standardIcon(QStyle::SP_ArrowBack), m_emptyLabel, band);
        empty->setObjectName(QStringLiteral("emptySelectionButton"));
        empty->setFlat(true);
        empty->setStyleSheet(QStringLiteral("color:%1;").arg(m_emptyColor.name()));
        connect(empty, &QPushButton::clicked, this, &TransferLinesForm::backRequested);
        bandRow->addStretch(1);
        bandRow->addWidget(empty);
        bandRow->addStretch(1);
        column->addWidget(band);
        if (m_action)
            m_action->hide();
    } else {
        for (qsizetype i = 0; i < m_rows.size(); ++i) {
            // The heading already has a divider below it, so the first line gets none above. Three
            // rows have two dividers between them and one more before the foot.
            if (i > 0)
                column->addWidget(divider(m_content));
            column->addWidget(buildLine(m_rows.at(i), m_content));
        }
        column->addWidget(divider(m_content));
        auto *foot = new QHBoxLayout;
        m_summary = new QLabel(summaryText(m_rows.size()), m_content);
        m_summary->setObjectName(QStringLiteral("transferSummary"));
        QFont font = m_summary->font();
        font.setBold(true);
        m_summary->setFont(font);
        foot->addWidget(m_summary);
        foot->addStretch(1);
        if (m_action) {
            m_action->setParent(m_content);
            // Changing a widget's parent hides it, so it has to be shown again explicitly.
            m_action->show();
            foot->addWidget(m_action);
        }
        column->addLayout(foot);
    }
    m_layout->addWidget(m_content);
}

// Builds one line and registers its editable parts in m_lines under the row's key. Keys must be
// unique, since a second line with the same key would replace the first one's entry.
QWidget *TransferLinesForm::buildLine(const TransferFormRow &row, QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setObjectName(QStringLiteral("transferLine:") + row.key);
    QGridLayout *grid = sixColumns();
    line->setLayout(grid);

    auto *product = new QHBoxLayout;
    // The screen width is tested once, while the line is built; update does not add or drop the
    // picture.
    if (row.image && !row.image->isEmpty() && ResponsiveBreakpoints::of(this).largerOrEqualTo(LAPTOP)) {
        auto *picture = new FixedSizeNetworkImage(*row.image, line);
        picture->setCursor(Qt::PointingHandCursor);
        product->addWidget(picture);
    }
    auto *names = new QVBoxLayout;
    auto *name = new QLabel(row.name, line);
    name->setObjectName(QStringLiteral("lineName"));
    name->setWordWrap(true);
    // Caps the wrapped name at about two lines: a line spacing of 16 gives 36 pixels.
    name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 4);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    auto *condition = new QLabel(row.condition, line);
    condition->setStyleSheet(QStringLiteral("color:grey;"));
    names->addWidget(name);
    names->addWidget(condition);
    product->addLayout(names, 1);
    grid->addLayout(product, 0, 0);
    grid->addWidget(cellText(row.sku, line), 0, 1);
    grid->addWidget(cellText(money(row.costPrice), line), 0, 2);
    grid->addWidget(cellText(QString::number(row.stock), line), 0, 3);

    Line parts;
    // The quantity is kept as text and converted for the product: a cost of 2.5 and "4" give a
    // total of 10.
    parts.total = cellText(money(row.costPrice * convertToDouble(row.quantity)), line);
    parts.total->setObjectName(QStringLiteral("lineTotal"));
    grid->addWidget(parts.total, 0, 4);

    auto *quantity = new QVBoxLayout;
    auto *fieldRow = new QHBoxLayout;
    parts.field = new QLineEdit(row.quantity, line);
    parts.field->setObjectName(QStringLiteral("quantityField"));
    parts.field->setInputMethodHints(Qt::ImhDigitsOnly);
    // A positive whole number without a leading zero; empty while typing.
    parts.field->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[1-9][0-9]*$")), parts.field));
    parts.field->setCursorPosition(row.quantity.size());
    const QString key = row.key;
    // The textEdited signal fires for typing but not for setText, so the text written back by
    // update does not start another round. The line is marked touched before the signal goes out,
    // because a receiver may call setRows at once and update then reads the mark. The key is
    // captured by value as the row may be gone by then.
    connect(parts.field, &QLineEdit::textEdited, this, [this, key](const QString &text) {
        if (m_lines.contains(key))
            m_lines[key].touched = true;
        emit quantityEdited(key, quantityOf(text));
    });
    fieldRow->addWidget(parts.field, 1);
    parts.remove = new QPushButton(style()->standardIcon(QStyle::SP_TrashIcon), QString(), line);
    parts.remove->setObjectName(QStringLiteral("removeItem"));
    parts.remove->setToolTip(QStringLiteral("Remove item"));
    parts.remove->setFlat(true);
    // Only asks for the removal; the line disappears when setRows brings a list without this key.
    connect(parts.remove, &QPushButton::clicked, this, [this, key] { emit removeRequested(key); });
    fieldRow->addWidget(parts.remove);
    quantity->addLayout(fieldRow);
    parts.message = new QLabel(line);
    parts.message->setObjectName(QStringLiteral("quantityMessage"));
    parts.message->setStyleSheet(QStringLiteral("color:#D32F2F;"));
    parts.message->hide();
    quantity->addWidget(parts.message);
    grid->addLayout(quantity, 0, 5);
    m_lines.insert(key, parts);
    return line;
}

// Refreshes the quantity, the total and, if due, the message; the other cells keep what buildLine
// put there. A key without a line is ignored.
void TransferLinesForm::update(const TransferFormRow &row)
{
    const auto found = m_lines.find(row.key);
    if (found == m_lines.end())
        return;
    Line &line = *found;
    // Writing the text moves the cursor, so it is skipped when the field already shows the same
    // text, as after ordinary typing.
    if (line.field && line.field->text() != row.quantity) {
        // The kept text is the number as read back: the cursor goes to its end.
        line.field->setText(row.quantity);
        line.field->setCursorPosition(row.quantity.size());
    }
    if (line.total)
        line.total->setText(money(row.costPrice * convertToDouble(row.quantity)));
    // An untouched line shows no message, so the user is not warned about a field they have not
    // edited yet.
    if (line.touched)
        check(row.key, true);
}

// Validates the text in the field, not the row's stored quantity, against the stock of the row
// with this key. A message from the validator means invalid; no message, no validator or no such
// line counts as valid. With show false the result is returned and the label is left as it was.
bool TransferLinesForm::check(const QString &key, bool show)
{
    const auto found = m_lines.constFind(key);
    if (found == m_lines.constEnd() || !found->field)
        return true;
    int stock = 0;
    for (const TransferFormRow &row : std::as_const(m_rows)) {
        if (row.key == key)
            stock = row.stock;
    }
    const std::optional<QString> message = m_validator ? m_validator(found->field->text(), stock) : std::nullopt;
    if (show && found->message) {
        found->message->setText(message.value_or(QString()));
        found->message->setVisible(message.has_value());
    }
    return !message;
}

// Marks each line as touched, so later updates check it again and clear its message once the
// quantity is right. An empty list is valid.
bool TransferLinesForm::validateAll()
{
    bool valid = true;
    for (const TransferFormRow &row : std::as_const(m_rows)) {
        if (m_lines.contains(row.key))
            m_lines[row.key].touched = true;
        // The check stands before "&& valid" so that it runs even after a failure. If the first
        // and third rows are wrong, both show their message.
        valid = check(row.key, true) && valid;
    }
    return valid;
}

// The lookup does not add an entry for an unknown key, as operator[] would. A returned widget
// lasts only until the next rebuild, so callers should ask again after setRows; the same holds for
// the three lookups below.
QLineEdit *TransferLinesForm::quantityField(const QString &key) const
{
    return m_lines.value(key).field;
}

QLabel *TransferLinesForm::messageLabel(const QString &key) const
{
    return m_lines.value(key).message;
}

QLabel *TransferLinesForm::totalLabel(const QString &key) const
{
    return m_lines.value(key).total;
}

QPushButton *TransferLinesForm::removeButton(const QString &key) const
{
    return m_lines.value(key).remove;
}

} // namespace pos
