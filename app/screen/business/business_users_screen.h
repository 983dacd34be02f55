#pragma once

// The "Users & Permissions" section of a business's page: the users given access to the business, each shown as an
// administrator with a way to revoke the access, and the search dialog that adds another.

#include "model/business.h"
#include "model/user.h"
#include "platform/live_query.h"
#include "screen/business/business_services.h"
#include "widget/pickers/search_alert_dialog.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <optional>

class QPushButton;

namespace pos {

class PagedLiveGrid;
class QueryListener;
class UserSearch;

// The users given access to a business: one query for each chunk of ids an "in" filter takes, their results merged
// by name and shown 15 at a time (the next 15 on fetchMore()). No ids, no query: an empty result at once.
class BusinessUsersModel : public PagedDocumentModel
{
    Q_OBJECT
public:
    BusinessUsersModel(QueryListener *listener, const QStringList &ids, QWidget *shownWith, int inLimit, int pageSize,
                       QObject *parent = nullptr);
    ~BusinessUsersModel() override;

    bool firstPageLoaded() const override;
    bool atEnd() const override;
    QString error() const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    int queryCount() const { return int(m_queries.size()); }
    // Every answered user, merged by name (the rows are the first of them).
    const QList<DocumentSnapshot> &merged() const { return m_merged; }

private:
    void onResult();

    QList<LiveQuery *> m_queries;
    QList<DocumentSnapshot> m_merged;
    int m_pageSize = 15;
    int m_limit = 15;
};

class BusinessUsersAndPermissionsScreen : public QWidget
{
    Q_OBJECT
public:
    // The ids an "in" filter may hold.
    static constexpr int kInLimit = 30;
    static constexpr int kPageSize = 15;

    // The grid keeps the access list of `business` for as long as it is shown.
    BusinessUsersAndPermissionsScreen(BusinessModel business, BusinessServices services, QWidget *parent = nullptr);
    ~BusinessUsersAndPermissionsScreen() override;

    // The users of every answered query that can be read, merged and ordered by name.
    QList<UserModel> users() const;
    // How many of them have tiles.
    int shownCount() const;
    int queryCount() const { return m_model->queryCount(); }
    bool showsEmptyText() const;
    bool hasReply() const;
    PagedLiveGrid *grid() const { return m_grid; }
    QPushButton *addButton() const { return m_add; }

    // A user's profile page: the profile site followed by the username as one path segment.
    static QString profileAddress(const QString &username);
    // Asks to revoke `user`'s access.
    void confirmRevoke(const UserModel &user);

private:
    QWidget *makeTile(const DocumentSnapshot &document, QWidget *parent);

    BusinessModel m_business;
    BusinessServices m_services;
    BusinessUsersModel *m_model = nullptr;
    PagedLiveGrid *m_grid = nullptr;
    QPushButton *m_add = nullptr;
};

// Searching the users to add one as an administrator of the business: a search panel that a tap outside closes.
class AddBusinessUserSearchDialog : public SearchPanelDialog
{
    Q_OBJECT
public:
    AddBusinessUserSearchDialog(BusinessModel business, QWidget *parent = nullptr);
    ~AddBusinessUserSearchDialog() override;

    // 80 % of the window's width and height.
    QSize panelSize() const override;
    UserSearch *search() const { return m_searcher; }
    // The latest result; none before the first reply.
    const std::optional<UsersModel> &result() const { return m_result; }
    // Asks whether to add `user` as an administrator.
    void confirmAdd(const UserModel &user);

private:
    void fetchUsersInit();
    void _buildUserList();

    BusinessModel m_business;
    UserSearch *m_searcher = nullptr;
    std::optional<UsersModel> m_result;
    bool m_initial = true;
};

} // namespace pos
