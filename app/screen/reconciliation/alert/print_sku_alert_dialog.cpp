/*
 * Lets staff choose one of the store's terminals and reprints the label of a SKU there. A query
 * listener fills the terminal box through showTerminals() each time it delivers documents, while
 * the choice is remembered by id in m_chosenId and so survives each refill. _printSku() looks that
 * id up among the terminals now offered, splits the SKU into batch id and unit index, fetches the
 * batch and hands it to the label printing.
 */
#include "screen/reconciliation/alert/print_sku_alert_dialog.h"

#include "model/document_snapshot.h"
#include "model/product_batch_model.h"
#include "platform/document_database.h"
#include "platform/document_listener.h"
#include "platform/platform_helpers.h"
#include "print/product_labels.h"
#include "util/api/product_api.h"
#include "util/toast.h"
#include "widget/controls/line_icons.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "model/json.h"
#include "util/logging.h"

Q_LOGGING_CATEGORY(lcPrintSku, "pos.reconciliation.printsku")

namespace pos {

PrintSkuAlertDialog::PrintSkuAlertDialog(StoreModel store, QString sku, bool closeParent, const ScreenContext &context,
                                         QWidget *parent)
    : QDialog(parent)
    , m_store(std::move(store))
    , m_sku(std::move(sku))
    , m_closeParent(closeParent)
    , m_context(&context)
{
    setObjectName(QStringLiteral("PrintSkuAlertDialog"));
    setModal(true);
    const QSize area = parent ? parent->window()->size() : QSize(1280, 800);
    // The floor matters for small windows: 1000 by 600 would give 400 by 180 and is raised to 420
    // by 200.
    resize(qMax(420, area.width() * 4 / 10), qMax(200, area.height() * 3 / 10));

    auto *outer = new QVBoxLayout(this);
    m_pages = new QStackedWidget(this);
    auto *form = new QWidget(m_pages);
    auto *column = new QVBoxLayout(form);
    m_title = new QLabel(QStringLiteral("Select Terminal to Print SKU - ") + m_sku.toUpper(), form);
    m_title->setObjectName(QStringLiteral("printSkuTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    QFont bold = m_title->font();
    bold.setBold(true);
    bold.setPixelSize(16);
    m_title->setFont(bold);
    column->addStretch(1);
    column->addWidget(m_title);
    auto *row = new QHBoxLayout;
    m_terminals = new QComboBox(form);
    m_terminals->setObjectName(QStringLiteral("terminalBox"));
    m_terminals->setPlaceholderText(QStringLiteral("Select Terminal"));
    // This entry carries no id, and the box is disabled until showTerminals() replaces it. Without
    // a query listener it stays like this, and Print SKU can only ask for a terminal.
    m_terminals->addItem(QStringLiteral("Please Wait ..."));
    m_terminals->setEnabled(false);
    m_terminals->setMinimumHeight(40);
    // Only a user's choice sends activated, so clear() and setCurrentIndex() in showTerminals()
    // leave m_chosenId alone. An entry without an id does not replace an earlier choice.
    connect(m_terminals, &QComboBox::activated, this, [this](int index) {
        const QString id = m_terminals->itemData(index).toString();
        if (!id.isEmpty())
            m_chosenId = id;
    });
    row->addWidget(m_terminals, 1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), form);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setMinimumHeight(40);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        // Parent and flag are copied first, so nothing of this dialog is read after reject(),
        // whose listeners may delete it. The cast yields null for a missing parent or one that is
        // not a dialog, and then just this dialog closes.
        QPointer<QWidget> beneath = parentWidget();
        const bool closeParent = m_closeParent;
        reject();
        if (closeParent) {
            if (auto *dialog = qobject_cast<QDialog *>(beneath.data()))
                dialog->reject();
        }
    });
    row->addWidget(m_cancel);
    m_print = new QPushButton(QStringLiteral("Print SKU"), form);
    m_print->setObjectName(QStringLiteral("printSkuButton"));
    m_print->setMinimumHeight(40);
    m_print->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; font-weight: bold; }")
                               .arg(getPrimaryColor().name()));
    connect(m_print, &QPushButton::clicked, this, [this] { _printSku(); });
    row->addWidget(m_print);
    column->addLayout(row);
    column->addStretch(1);
    m_pages->addWidget(form);

    auto *printing = new QLabel(QStringLiteral("Printing please wait ..."), m_pages);
    printing->setObjectName(QStringLiteral("printingText"));
    printing->setAlignment(Qt::AlignCenter);
    m_pages->addWidget(printing);
    outer->addWidget(m_pages);

    if (m_context->queryListener) {
        DocumentQuery query(QStringLiteral("Terminal"));
        query.where(QStringLiteral("store"), FieldOperator::equal, Json(m_store.id.toStdString()))
            .where(QStringLiteral("deleted"), FieldOperator::equal, Json(false))
            .where(QStringLiteral("blocked"), FieldOperator::equal, Json(false))
            .orderedBy(QStringLiteral("name"));
        // The query starts last, once the box that its callback fills exists. The callbacks hold a
        // QPointer rather than this, so a result that arrives after the dialog is gone is dropped.
        QPointer<PrintSkuAlertDialog> self(this);
        m_subscription = m_context->queryListener->listen(
            query,
            [self](const QList<DocumentSnapshot> &documents) {
                if (!self)
                    return;
                QList<TerminalModel> terminals;
                for (const DocumentSnapshot &document : documents) {
                    try {
                        terminals.append(TerminalModel::fromDocumentSnapshot(document));
                    } catch (const std::exception &error) {
                        // One unreadable terminal does not hide the others.
                        posDebug(lcPrintSku).noquote() << "A terminal could not be read:" << errorMessage(error);
                    }
                }
                self->showTerminals(terminals);
            },
            [self](const std::exception &error) {
                // A failed query leaves the box as it was, with the last terminals or the waiting
                // entry.
                if (self)
                    posDebug(lcPrintSku).noquote() << "The terminals could not be read:" << errorMessage(error);
            });
    }
}

PrintSkuAlertDialog::~PrintSkuAlertDialog() = default;

void PrintSkuAlertDialog::showTerminals(const QList<TerminalModel> &terminals)
{
    // The query already leaves out deleted, blocked and foreign terminals; a record that says otherwise is not
    // offered either.
    m_offered.clear();
    for (const TerminalModel &terminal : terminals) {
        if (terminal.store == m_store.id && !terminal.deleted && !terminal.blocked)
            m_offered.append(terminal);
    }
    m_terminals->clear();
    const QIcon icon = lineIcon(LineIcon::pointOfSale, QColor(0x42, 0x42, 0x42));
    for (const TerminalModel &terminal : m_offered)
        m_terminals->addItem(icon, terminal.name, terminal.id);
    m_terminals->setEnabled(true);
    // Restores the choice by id, since positions can shift between results. If the chosen terminal
    // is gone, findData() gives -1 and nothing is selected; the id is kept, so the terminal is
    // selected again if it returns.
    m_terminals->setCurrentIndex(m_chosenId ? m_terminals->findData(*m_chosenId) : -1);
}

void PrintSkuAlertDialog::setPrinting(bool printing)
{
    m_printing = printing;
    m_pages->setCurrentIndex(printing ? 1 : 0);
}

QCoro::Task<void> PrintSkuAlertDialog::_printSku()
{
    std::optional<TerminalModel> terminal;
    // m_chosenId may name a terminal that has since been blocked or removed. Matching it against
    // m_offered treats that like no choice at all.
    if (m_chosenId) {
        for (const TerminalModel &offered : m_offered) {
            if (offered.id == *m_chosenId)
                terminal = offered;
        }
    }
    if (!terminal) {
        toast(QStringLiteral("Please select a terminal before continuing !"));
        co_return;
    }
    // Checked before the printing page and the request: a SKU that cannot be split gives no batch
    // to ask for.
    const std::optional<BatchSkuParts> parts = readBatchSku(m_sku, m_store.barcodeSuffix);
    if (!parts) {
        toast(QStringLiteral("The SKU ") + m_sku + QStringLiteral(" cannot be read !"));
        co_return;
    }
    QPointer<PrintSkuAlertDialog> self(this);
    setPrinting(true);
    try {
        const ApiResponse response =
            co_await api::getProductBatchByBatchId(QString::number(parts->batchId), m_store.id);
        if (!self)
            co_return;
        if (!response.isSuccess()) {
            toast(response.message);
        } else {
            const ProductBatchModel batch = ProductBatchModel::fromJson(response.data.get());
            // The unit index counts from 0, so a batch with 3 serial number indexes accepts 0 to 2
            // and refuses 3. The test must come before at() below, which needs a valid index.
            if (parts->unitIndex && *parts->unitIndex >= batch.serialNumberIndexes.size()) {
                toast(QStringLiteral("The SKU ") + m_sku + QStringLiteral(" names no unit of its batch !"));
            } else {
                toast(QStringLiteral("Printing SKU : ") + m_sku);
                // A SKU with a unit index prints that unit with its serial number index; one
                // without passes 0 and no serial number index.
                if (parts->unitIndex)
                    reprintProductBatch(batch, *parts->unitIndex, m_store, *terminal,
                                        batch.serialNumberIndexes.at(*parts->unitIndex));
                else
                    reprintProductBatch(batch, 0, m_store, *terminal);
            }
        }
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        handleError(error);
    }
    // Reached after a success too: the dialog returns to the form and stays open, so the label can
    // be printed again or on another terminal.
    if (self)
        setPrinting(false);
}

} // namespace pos
