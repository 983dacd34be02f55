#pragma once

// What the customer and supplier dashboards share: the top bar (the party's name, "Change User", "View Ledger",
// "Edit Profile" and the period chooser), the action tiles that lead into the party's flows, the comment box above
// the party's live timeline, and the two layouts (tabs "Actions" and "Overview" up to the LAPTOP_LARGE breakpoint,
// three columns wider). Each dashboard gives its party's panels, tiles, requests and refresh rule.

#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"
#include "platform/storage_upload.h"
#include "route/pages/ledger_pages.h"
#include "route/screen_context.h"
#include "util/api/api_response.h"
#include "util/date_presets.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace pos {

class CustomerModel;
class SupplierModel;

class BusinessUserTimelineList;
class CustomAlertDialog;
class ElidedLabel;
class PeriodChoice;
class UserActionCard;

// The comment box of a party's timeline: the heading "Timeline", the "Add a comment" field, the picture button with
// its thumbnail and "Post". Presses of "Post" while a comment is posting are ignored; a failed upload sends
// nothing; every failure is toasted and leaves the text and the picture.
class PartyTimelineCommentBox : public QWidget
{
    Q_OBJECT
public:
    // Sends the comment with the uploaded picture's address (none without a picture).
    using Post = std::function<QCoro::Task<ApiResponse>(QString comment, std::optional<QString> image)>;

    PartyTimelineCommentBox(Post post, const ScreenContext &services, QWidget *parent = nullptr);

    QLineEdit *commentField() const { return m_comment; }
    // The field's label, shown above it whatever it holds.
    QLabel *commentLabel() const { return m_commentLabel; }
    QToolButton *imageButton() const { return m_image; }
    QPushButton *postButton() const { return m_post; }
    QLabel *thumbnail() const { return m_thumbnail; }
    bool isPosting() const { return m_posting; }
    const std::optional<ImageFile> &chosenImage() const { return m_chosen; }

    QCoro::Task<void> post();
    // The picture button: picks a picture when none is chosen, drops it otherwise.
    QCoro::Task<void> pressImageButton();
    void setChosenImage(std::optional<ImageFile> image);

private:
    void showPosting(bool posting);
    void showImage();

    Post m_send;
    const ScreenContext *m_services = nullptr;
    QLabel *m_commentLabel = nullptr;
    QLineEdit *m_comment = nullptr;
    QToolButton *m_image = nullptr;
    QLabel *m_thumbnail = nullptr;
    QPushButton *m_post = nullptr;
    std::optional<ImageFile> m_chosen;
    bool m_posting = false;
};

class PartyDashboardScreen : public QWidget
{
    Q_OBJECT
public:
    // The period chooser's entries, in order: "All Time", then "Today" … "Custom Range".
    static const QList<int> &periodPresets();

    // An action tile: its title and the terminal route it replaces the location with.
    struct ActionTile
    {
        QString title;
        QString route;
    };

    ~PartyDashboardScreen() override;

    int periodValue() const;
    const DateRange &period() const;
    QComboBox *periodBox() const { return m_periodBox; }
    void choosePeriod(int preset);
    void chooseCustomRange(QDate first, QDate last);

    // One line, cut with an ellipsis when the bar is too narrow.
    ElidedLabel *titleLabel() const { return m_title; }
    // Null when not offered.
    QPushButton *changeUserButton() const { return m_changeUser; }
    QToolButton *backButton() const { return m_back; }
    QPushButton *ledgerButton() const { return m_ledger; }
    QPushButton *editButton() const { return m_edit; }
    // The tab bar of the tabbed layout; null in the wide one.
    QTabBar *tabBar() const { return m_tabs; }
    bool isTabbed() const { return m_tabbed; }
    // The shown action tiles (none when the session's party is another).
    QList<UserActionCard *> actionCards() const;
    PartyTimelineCommentBox *commentBox() const { return m_commentBox; }
    BusinessUserTimelineList *timeline() const { return m_timeline; }
    // The dialog of "Change User" while open.
    CustomAlertDialog *changeUserDialog() const;

    void changeUser();
    QCoro::Task<void> openLedger();
    QCoro::Task<void> editProfile();

protected:
    // `timelineParty` is the timeline documents' field of the party ("customer", "supplier").
    PartyDashboardScreen(QString screenName, QString timelineParty, QString partyId, StoreModel store,
                         std::optional<StaffModel> staff, std::optional<TerminalModel> terminal,
                         std::function<void()> onChange, bool viewOnly, const ScreenContext &services, QWidget *parent);

    // Builds the page; the constructor of the dashboard calls it once its own state is set.
    void setUp();
    // Builds the bar and the body again (after the record changed).
    void rebuild();
    // The controls that follow the session's party: "Change User", the way back and the tiles.
    void followSession();

    virtual QString partyName() const = 0;
    virtual bool partyBlacklisted() const = 0;
    // Whether the session's current party is the one shown (by `_id`).
    virtual bool sessionHoldsParty() const = 0;
    virtual QList<ActionTile> actionTiles() const = 0;
    // Whether the tiles act (else they show locked).
    virtual bool tilesEnabled() const = 0;
    // Whether the tiles wrap onto new rows (else one row that scrolls sideways).
    virtual bool tilesWrap() const = 0;
    virtual QCoro::Task<ApiResponse> postComment(QString comment, std::optional<QString> image) = 0;
    virtual QWidget *infoPanel(QWidget *parent) = 0;
    virtual QWidget *countsPanel(QWidget *parent) = 0;
    // The transaction card and the figure panels, top to bottom.
    virtual QList<QWidget *> figurePanels(QWidget *parent) = 0;
    virtual const PartyLedgerFactory *ledgerFactory() const = 0;
    // Opens the edit page and handles its result.
    virtual QCoro::Task<void> runEdit() = 0;
    // What an empty timeline shows; nothing when empty.
    virtual QString timelineEmptyText() const { return QStringLiteral("No documents found"); }

    // The compact grid of the party's transactions over the chosen period (a customer or a supplier, the other null).
    QWidget *transactionsCard(QWidget *parent, const CustomerModel *customer, const SupplierModel *supplier) const;

    const QString &partyId() const { return m_partyId; }
    StoreModel m_store;
    std::optional<StaffModel> m_staff;
    std::optional<TerminalModel> m_terminal;
    std::function<void()> m_onChange;
    bool m_viewOnly = false;
    const ScreenContext *m_services = nullptr;

    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildBar();
    QWidget *buildTiles(QWidget *parent);
    // Fills the tiles' place of the body for the session as it stands.
    void fillTiles();
    void buildBody();
    qint64 nowMs() const;
    void updateBack();

    QString m_screenName;
    QString m_timelineParty;
    QString m_partyId;
    PeriodChoice *m_period = nullptr;
    // The chosen period as the dashboards take it.
    QComboBox *m_periodBox = nullptr;
    QWidget *m_bar = nullptr;
    QWidget *m_body = nullptr;
    ElidedLabel *m_title = nullptr;
    QPushButton *m_changeUser = nullptr;
    QToolButton *m_back = nullptr;
    QPushButton *m_ledger = nullptr;
    QPushButton *m_edit = nullptr;
    QTabBar *m_tabs = nullptr;
    QStackedWidget *m_pages = nullptr;
    // The tiles' place at the top of the body, and whether it holds tiles.
    QWidget *m_tileSlot = nullptr;
    bool m_tilesShown = false;
    PartyTimelineCommentBox *m_commentBox = nullptr;
    BusinessUserTimelineList *m_timeline = nullptr;
    QPointer<CustomAlertDialog> m_dialog;
    bool m_tabbed = false;
    bool m_built = false;
};

} // namespace pos
