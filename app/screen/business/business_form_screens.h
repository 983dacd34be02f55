#pragma once

// The business record's two forms. CreateBusinessScreen, a page of its own, collects the business's identity, logo,
// type and country and posts a new business. EditBusinessScreen, the "Settings" section of the business page, shows
// the same fields filled from the business and puts the changed business back; the country is chosen only at
// creation. One form serves both: the mode decides the labels, the logo card, the country row and the save.

#include "model/business.h"
#include "platform/country_table.h"
#include "platform/storage_upload.h"
#include "screen/business/business_services.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace pos {

class InputWidget;
class LiveQuery;
class NetworkImage;

class BusinessFormScreen : public QWidget
{
    Q_OBJECT
public:
    enum class Mode { create, edit };

    ~BusinessFormScreen() override;

    Mode mode() const { return m_mode; }
    // The text fields, by key: "name", "email", "phone", "address", "trn".
    QLineEdit *field(const QString &key) const;
    QComboBox *typeSelector() const { return m_typeSelector; }
    QPushButton *saveButton() const { return m_save; }
    QWidget *logoArea() const { return m_logoArea; }
    QLabel *countryLabel() const { return m_countryLabel; }
    const std::optional<CountryModel> &country() const { return m_country; }
    int decimals() const { return m_decimals; }
    QString selectedType() const { return m_type; }
    bool isBusy() const { return m_busy; }
    const std::optional<ImageFile> &pickedLogo() const { return m_pickedLogo; }

    // The edit form: the business as last read, whose fields the form does not show go back unchanged. What the
    // user typed stays.
    void setBusiness(BusinessModel business);

    // Makes `country` the chosen one: 3 decimals for a dinar, else 2 (the create form's country picker ends here).
    void chooseCountry(const CountryModel &country);
    // Runs the picture picker; its outcome becomes the picked logo.
    QCoro::Task<void> pickLogo();
    // The button: create or update.
    QCoro::Task<void> save();

protected:
    BusinessFormScreen(Mode mode, std::optional<BusinessModel> business, BusinessServices services, QWidget *parent);
    void resizeEvent(QResizeEvent *event) override;

    QWidget *_buildImagePicker();
    QWidget *_buildTypeSelector();
    // Opens "Select Country" and takes the chosen row.
    void _changeCountry();
    static QString _buildCurrencyDropdownItem(const CountryModel &country);
    QCoro::Task<void> _createBusiness();
    // Despite its name it updates the business.
    QCoro::Task<void> _createStore();

private:
    void fillFromBusiness();
    void showTypes();
    void showLogo();
    void showCountry();
    void setBusy(bool busy);
    void placeLogo();
    // The first failing check's message; empty when the entries pass.
    QString firstFailure(bool checkLogoAndType) const;
    // The picked logo's address, uploaded once for each pick.
    QCoro::Task<QString> uploadedLogo();

    Mode m_mode;
    BusinessServices m_services;
    std::optional<BusinessModel> m_business;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_form = nullptr;
    QWidget *m_logoColumn = nullptr;
    QWidget *m_logoArea = nullptr;
    QLabel *m_logoPreview = nullptr;
    QWidget *m_logoPrompt = nullptr;
    NetworkImage *m_currentLogo = nullptr;
    QWidget *m_fieldsColumn = nullptr;
    QList<QPair<QString, InputWidget *>> m_fields;
    QComboBox *m_typeSelector = nullptr;
    LiveQuery *m_types = nullptr;
    QLabel *m_countryFlag = nullptr;
    QLabel *m_countryLabel = nullptr;
    QPushButton *m_save = nullptr;
    std::optional<CountryModel> m_country;
    int m_decimals = 2;
    QString m_type;
    std::optional<ImageFile> m_pickedLogo;
    std::optional<QString> m_uploadedLogo;
    bool m_busy = false;
    bool m_initialised = false;
    int m_logoNarrow = -1;
};

class CreateBusinessScreen : public BusinessFormScreen
{
    Q_OBJECT
public:
    explicit CreateBusinessScreen(BusinessServices services, QWidget *parent = nullptr);
};

class EditBusinessScreen : public BusinessFormScreen
{
    Q_OBJECT
public:
    EditBusinessScreen(BusinessModel business, BusinessServices services, QWidget *parent = nullptr);
};

} // namespace pos
