/*
 * Lets the user pick a country from a searchable list. Row numbers, positions in m_countries and
 * the indexes returned by the country table's search are all the same numbering, which ties the
 * parts together. Typing hides rows and never removes or reorders them, so choose() can take a row
 * straight as an index.
 */
#include "widget/pickers/country_picker_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include <vector>

namespace pos {

CountryPickerDialog::CountryPickerDialog(QWidget *context)
    : QDialog(context)
    , m_countries(CountryTable::instance().countries())
{
    setObjectName(QStringLiteral("countryPicker"));
    setWindowTitle(QStringLiteral("Select Country"));
    setModal(true);
    resize(460, 560);
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Select Country"), this);
    title->setObjectName(QStringLiteral("countryPickerTitle"));
    QFont font = title->font();
    font.setBold(true);
    font.setPixelSize(18);
    title->setFont(font);
    layout->addWidget(title);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("countrySearch"));
    m_search->setPlaceholderText(QStringLiteral("Search"));
    m_search->setClearButtonEnabled(true);
    layout->addWidget(m_search);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("countryList"));
    m_list->setIconSize(QSize(32, 24));
    m_list->setUniformItemSizes(true);
    // Rows are added in table order and must stay so; sorting the list widget would make a row
    // choose another country.
    for (const CountryModel &country : std::as_const(m_countries)) {
        auto *item = new QListWidgetItem(QIcon(countryFlag(country, 24)), _buildCurrencyDropdownItem(country));
        item->setSizeHint(QSize(0, 36));
        m_list->addItem(item);
    }
    m_visible = int(m_countries.size());
    layout->addWidget(m_list, 1);
    m_empty = new QLabel(QStringLiteral("No country found."), this);
    m_empty->setObjectName(QStringLiteral("countryPickerEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->hide();
    layout->addWidget(m_empty, 1);

    connect(m_search, &QLineEdit::textChanged, this, &CountryPickerDialog::filter);
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { choose(m_list->row(item)); });
    // Activation covers the keyboard, such as Enter on the current row, beside the plain click
    // above.
    connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) { choose(m_list->row(item)); });
}

CountryPickerDialog::~CountryPickerDialog() = default;

// Gives, for example, "Japan - Yen (JPY)".
QString CountryPickerDialog::_buildCurrencyDropdownItem(const CountryModel &country)
{
    return country.name + QStringLiteral(" - ") + country.currencyName + QStringLiteral(" (") + country.currencyCode +
           QLatin1Char(')');
}

// Asks isHidden and not isVisible, which would also be false while the dialog itself is not shown.
bool CountryPickerDialog::showsEmptyText() const
{
    return !m_empty->isHidden();
}

void CountryPickerDialog::filter(const QString &text)
{
    const QList<int> matching = CountryTable::instance().search(text);
    // The table's order is the rows' order: a mark per row, then only rows whose state changes are touched.
    std::vector<bool> shown(m_countries.size(), false);
    for (int index : matching)
        shown[size_t(index)] = true;
    // Holds back repainting until all rows are set, so a keystroke causes one redraw and not one
    // per row.
    m_list->setUpdatesEnabled(false);
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem *item = m_list->item(row);
        // Equal values mean the row is in the wrong state: hidden (true) but matching (true) must
        // be shown, visible (false) but not matching (false) must be hidden.
        if (item->isHidden() == shown[size_t(row)])
            item->setHidden(!shown[size_t(row)]);
    }
    m_list->setUpdatesEnabled(true);
    m_visible = int(matching.size());
    // The list and the empty text take turns in the same space, so exactly one is shown after a
    // search.
    m_list->setVisible(m_visible > 0);
    m_empty->setVisible(m_visible == 0);
}

void CountryPickerDialog::choose(int row)
{
    // A filtered-out row is refused as well as one out of range, so m_chosen is set only from a
    // row the search still shows.
    if (row < 0 || row >= m_countries.size() || m_list->item(row)->isHidden())
        return;
    m_chosen = m_countries.at(row);
    accept();
}

} // namespace pos
