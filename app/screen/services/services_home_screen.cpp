/*
 * Lets staff search a store's repair jobs by one field and narrow them by status, above a grid of
 * the results. The state is the search field, the query, the status and the chosen customer or
 * staff member. Controls change that state and then call rebuildGrid, which turns it into a new
 * request for the grid. getSearchFeild rebuilds the search control from the same state, so it has
 * to run after the field or the chosen person changes. For a person the query holds an id, while
 * the control shows the name.
 */
#include "screen/services/services_home_screen.h"

#include "screen/services/services_data_grid.h"
#include "util/person_name.h"
#include "util/toast.h"
#include "widget/controls/drop_down_widget.h"
#include "widget/controls/line_icons.h"
#include "widget/controls/terminal_background.h"
#include "widget/network_image.h"
#include "widget/pickers/search_alert_dialogs.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace pos {

// Pairs of label and value. The value goes into the request as the search field, and
// getSearchFeild compares it with "customer" and "jobAssignedTo", so renaming either here would
// turn its picker into a plain text field.
const QList<QPair<QString, QString>> &ServicesHomeScreen::searchFieldChoices()
{
    static const QList<QPair<QString, QString>> choices = {
        {QStringLiteral("Job ID"), QStringLiteral("jobId")},
        {QStringLiteral("Job"), QStringLiteral("job")},
        {QStringLiteral("Customer"), QStringLiteral("customer")},
        {QStringLiteral("Job Assigned To"), QStringLiteral("jobAssignedTo")},
    };
    return choices;
}

// Label and value can differ in wording, as with "Not Repairable" and notServiceable. The
// constructor colours the last entry by its position, so a status added at the end would take the
// red from Cancelled.
const QList<QPair<QString, QString>> &ServicesHomeScreen::statusChoices()
{
    static const QList<QPair<QString, QString>> choices = {
        {QStringLiteral("All"), QStringLiteral("all")},
        {QStringLiteral("On Hold"), QStringLiteral("onHold")},
        {QStringLiteral("In Progress"), QStringLiteral("inProgress")},
        {QStringLiteral("Part Ordered"), QStringLiteral("partOrdered")},
        {QStringLiteral("Job Completed"), QStringLiteral("jobCompleted")},
        {QStringLiteral("Not Repairable"), QStringLiteral("notServiceable")},
        {QStringLiteral("Completed"), QStringLiteral("completed")},
        {QStringLiteral("Collected"), QStringLiteral("collected")},
        {QStringLiteral("Cancelled"), QStringLiteral("cancelled")},
    };
    return choices;
}

// Builds the bar first and the grid after it. The box handlers use m_grid, so they are connected
// only once their boxes are filled, and nothing here changes a box before the grid exists.
ServicesHomeScreen::ServicesHomeScreen(StoreModel store, StaffModel staff, TerminalModel terminal,
                                       const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_staff(std::move(staff))
    , m_terminal(std::move(terminal))
    , m_context(&context)
{
    setObjectName(QStringLiteral("servicesHomeScreen"));
    followTerminalBackground(this, m_context->session);
    auto *column = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Repairs"), this);
    QFont font = title->font();
    font.setPixelSize(24);
    title->setFont(font);
    bar->addWidget(title, 1);
    m_searchHolder = new QHBoxLayout;
    bar->addLayout(m_searchHolder);

    QList<QPair<QString, QString>> items;
    for (const auto &[label, value] : searchFieldChoices())
        items.append({label, value});
    m_searchFieldBox = makeChoiceBox(QStringLiteral("jobSearchField"), items, m_searchField);
    connect(m_searchFieldBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        // A new field starts a new search.
        m_searchField = m_searchFieldBox->itemData(index).toString();
        // The query may be the id of a picked person, which would mean nothing under another
        // field, so it goes together with both choices.
        m_query.clear();
        m_customer.reset();
        m_chosenStaff.reset();
        getSearchFeild();
        rebuildGrid();
    });
    bar->addWidget(new DropDownWidget(m_searchFieldBox, QString(), std::nullopt, true, 40, this));

    items.clear();
    for (const auto &[label, value] : statusChoices())
        items.append({label, value});
    m_statusBox = makeChoiceBox(QStringLiteral("jobStatusFilter"), items, m_status);
    // With the nine statuses above this is index 8, Cancelled.
    m_statusBox->setItemData(m_statusBox->count() - 1, QColor(0xd3, 0x2f, 0x2f), Qt::ForegroundRole);
    // A new status keeps the search: query, field and chosen person stay as they are.
    connect(m_statusBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_status = m_statusBox->itemData(index).toString();
        rebuildGrid();
    });
    bar->addWidget(new DropDownWidget(m_statusBox, QString(), std::nullopt, true, 40, this));
    column->addLayout(bar);

    ServicesGridRequest request;
    m_grid = new ServicesDataGrid(m_store, m_staff, m_terminal, request, *m_context, this);
    column->addWidget(m_grid, 1);
    getSearchFeild();
}

// Starts from a fresh request, so whatever is not set here, such as the local filter text, returns
// to its default. The grid then fetches its first page again.
void ServicesHomeScreen::rebuildGrid()
{
    ServicesGridRequest request;
    request.status = m_status;
    request.query = m_query;
    request.searchField = m_searchField;
    m_grid->setRequest(request);
}

// Swaps the search control for one that fits the current field: a text field, a button that opens
// a picker, or, once a person is chosen, a chip with the name. It does not touch the grid; callers
// do that themselves.
void ServicesHomeScreen::getSearchFeild()
{
    if (m_searchControl) {
        // This can run inside a click on the old control, such as the chip's remove button, so the
        // control is not deleted on the spot. It is hidden at once because deleteLater waits for
        // the event loop.
        m_searchControl->hide();
        m_searchControl->deleteLater();
        m_searchControl = nullptr;
    }
    const bool byCustomer = m_searchField == QLatin1String("customer");
    const bool byStaff = m_searchField == QLatin1String("jobAssignedTo");
    if (byCustomer || byStaff) {
        const bool chosen = byCustomer ? m_customer.has_value() : m_chosenStaff.has_value();
        if (!chosen) {
            auto *button =
                new QPushButton(byCustomer ? QStringLiteral("Select Customer") : QStringLiteral("Select Staff"), this);
            button->setObjectName(QStringLiteral("jobSearchPick"));
            button->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #2196f3; color: #2196f3; "
                                                 "border-radius: 0; padding: 6px 12px; }"));
            // byCustomer is captured by value, as the local is gone by the time of the click.
            connect(button, &QPushButton::clicked, this, [this, byCustomer] {
                if (byCustomer)
                    pickCustomer();
                else
                    pickStaff();
            });
            m_searchControl = button;
        } else {
            auto *chip = new QFrame(this);
            chip->setObjectName(QStringLiteral("jobSearchChip"));
            chip->setStyleSheet(QStringLiteral("QFrame#jobSearchChip { background: #e0e0e0; border-radius: 14px; }"));
            auto *row = new QHBoxLayout(chip);
            row->setContentsMargins(4, 2, 4, 2);
            const std::optional<QString> picture = byCustomer ? m_customer->image : m_chosenStaff->image;
            // Without a picture the chip shows the name alone.
            if (picture && !picture->isEmpty()) {
                auto *avatar = new NetworkImage(*picture, QSize(24, 24), chip);
                avatar->setCircular(true);
                row->addWidget(avatar);
            }
            auto *name =
                new QLabel(byCustomer ? personName(m_customer->name, m_customer->firstName, m_customer->lastName)
                                      : m_chosenStaff->name,
                           chip);
            name->setObjectName(QStringLiteral("jobSearchChipName"));
            row->addWidget(name);
            auto *remove = new QToolButton(chip);
            remove->setObjectName(QStringLiteral("jobSearchChipDelete"));
            remove->setText(QStringLiteral("✕"));
            remove->setAutoRaise(true);
            // The search field stays, so getSearchFeild finds nobody chosen and puts the Select
            // button back.
            connect(remove, &QToolButton::clicked, this, [this] {
                m_customer.reset();
                m_chosenStaff.reset();
                m_query.clear();
                getSearchFeild();
                rebuildGrid();
            });
            row->addWidget(remove);
            m_searchControl = chip;
        }
    } else {
        auto *field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("jobSearchText"));
        field->setFixedHeight(40);
        field->addAction(lineIcon(LineIcon::search, Qt::darkGray), QLineEdit::TrailingPosition);
        const QWidget *shown = window();
        // A fifth of the window's width, but at least 160: a 1280 pixel window gives 256, and a
        // 700 pixel one gives 140, raised to 160. It is set once and does not follow later
        // resizing.
        field->setFixedWidth(std::max(160, (shown ? shown->width() : 1280) / 5));
        // Set before the signal is connected, so restoring the text does not start another fetch.
        field->setText(m_query);
        // Each edit asks for a new first page: typing 123 sends the queries 1, 12 and 123.
        connect(field, &QLineEdit::textChanged, this, [this](const QString &text) {
            m_query = text;
            rebuildGrid();
        });
        m_searchControl = field;
    }
    m_searchHolder->addWidget(m_searchControl);
}

// Runs as a coroutine while the dialog is open. Closing it without a choice leaves the search as
// it was.
QCoro::Task<void> ServicesHomeScreen::pickCustomer()
{
    QPointer<ServicesHomeScreen> self(this);
    try {
        const std::optional<CustomerModel> chosen = co_await CustomerSearchAlertDialog::pick(this, m_store);
        // The screen may have been destroyed during the await, so `self` is checked before a
        // member is touched.
        if (!self || !chosen)
            co_return;
        self->m_customer = chosen;
        // The jobs are searched by the customer's id; the whole record is kept only for the chip's
        // name and picture.
        self->m_query = chosen->id;
        self->getSearchFeild();
        self->rebuildGrid();
    } catch (const std::exception &error) {
        toast(QString::fromUtf8(error.what()));
    }
}

// The staff counterpart of pickCustomer, with the same order: store the choice, set the query to
// its id, rebuild the control, then fetch.
QCoro::Task<void> ServicesHomeScreen::pickStaff()
{
    QPointer<ServicesHomeScreen> self(this);
    try {
        const std::optional<StaffModel> chosen = co_await StaffSearchAlertDialog::pick(this, m_store);
        if (!self || !chosen)
            co_return;
        self->m_chosenStaff = chosen;
        self->m_query = chosen->id;
        self->getSearchFeild();
        self->rebuildGrid();
    } catch (const std::exception &error) {
        // The button's handler drops the task, so errors have to be shown from here.
        toast(QString::fromUtf8(error.what()));
    }
}

} // namespace pos
