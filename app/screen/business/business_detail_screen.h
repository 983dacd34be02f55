#pragma once

// A business's page, opened from its tile: it follows the business's document and shows, beside a collapsible side
// bar, the section chosen there ("About", "Stores", "Users & Permissions", "Settings") built with the latest
// business; "Exit" closes the page.

#include "model/business.h"
#include "model/store.h"
#include "screen/business/business_services.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QStackedWidget;

namespace pos {

class CollapsibleSideBar;
class DocumentSnapshot;
class DocumentSubscription;

class BusinessDetailScreen : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kAbout = 0;
    static constexpr int kStores = 1;
    static constexpr int kUsers = 2;
    static constexpr int kSettings = 3;
    static constexpr int kExit = 4;

    BusinessDetailScreen(BusinessModel business, std::function<void(StoreModel)> onStoreSelected,
                         std::function<void()> afterStoreSelected, BusinessServices services,
                         QWidget *parent = nullptr);
    ~BusinessDetailScreen() override;

    // Whether a snapshot of the business's document has been shown (a spinner until then).
    bool hasSnapshot() const { return m_hasSnapshot; }
    const BusinessModel &business() const { return m_business; }
    int selectedIndex() const { return m_selectedIndex; }
    CollapsibleSideBar *sideBar() const { return m_sideBar; }
    // The section shown now; null before the first snapshot.
    QWidget *section() const { return m_section; }

private:
    void onSnapshot(const DocumentSnapshot &snapshot);
    void onItemTapped(int index);
    // Shows the selected section with the latest business: a new one when the index changed, else the shown one
    // takes the business.
    void _buildSwitchScreen();

    BusinessModel m_business;
    std::function<void(StoreModel)> m_onStoreSelected;
    std::function<void()> m_afterStoreSelected;
    BusinessServices m_services;
    std::unique_ptr<DocumentSubscription> m_subscription;
    QStackedWidget *m_pages = nullptr;
    QLabel *m_message = nullptr;
    QWidget *m_content = nullptr;
    QLabel *m_title = nullptr;
    CollapsibleSideBar *m_sideBar = nullptr;
    QWidget *m_sectionHolder = nullptr;
    QWidget *m_section = nullptr;
    int m_sectionIndex = -1;
    std::function<void(const BusinessModel &)> m_updateSection;
    int m_selectedIndex = kAbout;
    bool m_hasSnapshot = false;
};

// The business at a glance: its logo beside its details, the type's name followed live.
class AboutBusinessScreen : public QWidget
{
    Q_OBJECT
public:
    AboutBusinessScreen(BusinessModel business, BusinessServices services, QWidget *parent = nullptr);
    ~AboutBusinessScreen() override;

    void setBusiness(BusinessModel business);
    // The shown value of the row `label` ("Name", "Type", ...); empty without such a row.
    QString value(const QString &label) const;

private:
    void fill();
    void followType();

    BusinessModel m_business;
    BusinessServices m_services;
    QWidget *m_logo = nullptr;
    QList<QPair<QString, QLabel *>> m_rows;
    QString m_typeName = QStringLiteral("...");
    QString m_followedType;
    std::unique_ptr<DocumentSubscription> m_typeSubscription;
};

} // namespace pos
