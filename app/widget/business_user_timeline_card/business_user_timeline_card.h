#pragma once

// A customer's or supplier's activity timeline: the card of one entry (its kind, the invoice or return it links,
// when, the comment, the picture and who made it), the staff line at its foot, and the paged live list of a party's
// entries that the dashboards show, newest first.

#include "model/business_user_timeline.h"
#include "model/store.h"
#include "model/terminal.h"
#include "platform/document_database.h"
#include "route/screen_context.h"

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace pos {

class DocumentSnapshot;
class ElidedLabel;
class PagedLiveQueryModel;

// Who made an entry: the "Staff" document of the id read once, shown as the picture, the name and the role id in
// capitals. Empty while reading and when the id is empty or names no document.
class StaffBusinessUserTimelineComponent : public QWidget
{
    Q_OBJECT
public:
    StaffBusinessUserTimelineComponent(QString staffId, DocumentDatabase *database, QWidget *parent = nullptr);

    // Whether the staff line is shown (the read found the member).
    bool isFilled() const { return m_filled; }
    // Whether the read has answered (found, not found or failed); at once for an empty id.
    bool hasAnswered() const { return m_answered; }
    QString nameText() const;
    QString roleText() const;
    // The picture's address; empty: the placeholder picture.
    QString imageAddress() const { return m_imageAddress; }

signals:
    void filled();

private:
    QCoro::Task<void> read(QString staffId, DocumentDatabase *database);

    bool m_filled = false;
    bool m_answered = false;
    ElidedLabel *m_name = nullptr;
    QLabel *m_role = nullptr;
    QString m_imageAddress;
};

class BusinessUserTimelineCard : public QFrame
{
    Q_OBJECT
public:
    // The document an entry links: a return when it has both numbers, the invoice with only the invoice number,
    // none without an invoice number.
    struct Link
    {
        bool isReturn = false;
        qint64 number = 0;
    };
    static std::optional<Link> linkOf(const BusinessUserTimeline &entry);
    // "05 March 2024 03:07 PM", in local time.
    static QString dateText(qint64 epochMs);

    BusinessUserTimelineCard(BusinessUserTimeline entry, StoreModel store, std::optional<TerminalModel> terminal,
                             const ScreenContext &services, QWidget *parent = nullptr);

    const BusinessUserTimeline &entry() const { return m_entry; }
    bool isCommentCard() const { return m_entry.isComment(); }
    QColor background() const;
    // The "#<number>" label; null without a link.
    QLabel *linkLabel() const { return m_link; }
    StaffBusinessUserTimelineComponent *staffLine() const { return m_staff; }
    // Opens the linked document as a tap on the number does; a tap while the document is being fetched is ignored.
    QCoro::Task<void> openLink();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    BusinessUserTimeline m_entry;
    StoreModel m_store;
    std::optional<TerminalModel> m_terminal;
    const ScreenContext *m_services = nullptr;
    QLabel *m_link = nullptr;
    QWidget *m_picture = nullptr;
    StaffBusinessUserTimelineComponent *m_staff = nullptr;
    bool m_opening = false;
};

// A party's timeline as one column that takes the height of its entries and scrolls with the page around it:
// pages of 15, the next one asked for when the end of the list comes into view, followed live while shown. A grey
// line joins the cards. A spinner shows until the first page, a small one while a further page loads, and "No
// documents found" when there is no entry.
class BusinessUserTimelineList : public QWidget
{
    Q_OBJECT
public:
    // `party` is "customer" or "supplier".
    static DocumentQuery timelineQuery(const QString &party, const QString &partyId);

    BusinessUserTimelineList(DocumentQuery query, StoreModel store, std::optional<TerminalModel> terminal,
                             const ScreenContext &services, QWidget *parent = nullptr);
    ~BusinessUserTimelineList() override;

    PagedLiveQueryModel *model() const { return m_model; }
    // The cards in list order.
    QList<BusinessUserTimelineCard *> cards() const;
    // The entries' comments in list order (an entry that could not be read shows its error).
    QStringList shownComments() const;
    bool showsEmptyText() const;
    // What an empty timeline shows ("No documents found" unless set); an empty text shows nothing.
    void setEmptyText(const QString &text);
    bool showsFirstLoader() const;
    // Asks for the next page when the end of the list is in view of the page that scrolls it.
    void loadMoreIfAtEnd();

protected:
    bool event(QEvent *event) override;

private:
    // Every row again (a reset); the row signals below touch only the rows they name.
    void sync();
    void insertCards(int first, int last);
    void removeCards(int first, int last);
    void replaceCards(int first, int last);
    void updateState();
    QWidget *makeCard(const DocumentSnapshot &document);

    StoreModel m_store;
    std::optional<TerminalModel> m_terminal;
    const ScreenContext *m_services = nullptr;
    PagedLiveQueryModel *m_model = nullptr;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_firstLoader = nullptr;
    QWidget *m_moreLoader = nullptr;
    QLabel *m_empty = nullptr;
    // The connector and card of each row, in row order.
    struct Shown
    {
        QPointer<QWidget> connector;
        QPointer<QWidget> card;
    };
    QList<Shown> m_shown;
    QWidget *m_tail = nullptr;
    QPointer<QObject> m_scrollWatched;
};

} // namespace pos
