#pragma once

// "Select Country": the whole country table with a search field; a tapped row closes the dialog with its country.
// The search narrows the rows to the countries whose name or codes begin with the text; with none left it says so.

#include "platform/country_table.h"

#include <QDialog>
#include <QString>

#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

namespace pos {

class CountryPickerDialog : public QDialog
{
    Q_OBJECT
public:
    using Record = CountryModel;

    explicit CountryPickerDialog(QWidget *context = nullptr);
    ~CountryPickerDialog() override;

    // A row's text: "<country name> - <currency name> (<currency code>)".
    static QString _buildCurrencyDropdownItem(const CountryModel &country);

    QLineEdit *searchField() const { return m_search; }
    QListWidget *list() const { return m_list; }
    // How many rows the search leaves.
    int visibleCount() const { return m_visible; }
    bool showsEmptyText() const;
    // The countries the rows show, in order, the hidden ones included.
    const QList<CountryModel> &countries() const { return m_countries; }
    // Shows only the rows matching `text`.
    void filter(const QString &text);
    // Closes the dialog with the country of row `row`.
    void choose(int row);
    std::optional<CountryModel> chosenRecord() const { return m_chosen; }

private:
    QList<CountryModel> m_countries;
    QLineEdit *m_search = nullptr;
    QListWidget *m_list = nullptr;
    QLabel *m_empty = nullptr;
    int m_visible = 0;
    std::optional<CountryModel> m_chosen;
};

} // namespace pos
