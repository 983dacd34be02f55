#pragma once

// The "Users & Permissions" section of a business's page: the users given access to the business, each shown as an
// administrator with a way to revoke the access, and the search dialog that adds another.

#include "model/business.h"
#include "model/user.h"
#include "screen/business/business_services.h"

#include <QDialog>
#include <QList>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace pos {

class LiveQuery;
class UserSearch;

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

    // The users of every answered query, merged and ordered by name.
    const QList<UserModel> &users() const { return m_users; }
    // How many of them have tiles.
    int shownCount() const { return int(m_tiles.size()); }
    int queryCount() const { return int(m_queries.size()); }
    bool showsEmptyText() const;
    bool hasReply() const { return m_replied; }
    QPushButton *addButton() const { return m_add; }

    // A user's profile page: the profile site followed by the username as one path segment.
    static QString profileAddress(const QString &username);
    // Asks to revoke `user`'s access.
    void confirmRevoke(const UserModel &user);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void onResult();
    void showTiles();
    void layoutTiles();
    void showMoreIfInView();

    BusinessModel m_business;
    BusinessServices m_services;
    QStackedWidget *m_pages = nullptr;
    QLabel *m_empty = nullptr;
    QLabel *m_error = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_canvas = nullptr;
    QWidget *m_more = nullptr;
    QPushButton *m_add = nullptr;
    QList<LiveQuery *> m_queries;
    QList<UserModel> m_users;
    QList<QWidget *> m_tiles;
    int m_limit = kPageSize;
    bool m_replied = false;
};

class AddBusinessUserSearchDialog : public QDialog
{
    Q_OBJECT
public:
    AddBusinessUserSearchDialog(BusinessModel business, QWidget *parent = nullptr);
    ~AddBusinessUserSearchDialog() override;

    QLineEdit *searchField() const { return m_search; }
    UserSearch *search() const { return m_searcher; }
    // The latest result; none before the first reply.
    const std::optional<UsersModel> &result() const { return m_result; }
    // Asks whether to add `user` as an administrator.
    void confirmAdd(const UserModel &user);

private:
    void fetchUsersInit();
    void _buildUserList();

    BusinessModel m_business;
    QLineEdit *m_search = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_rows = nullptr;
    UserSearch *m_searcher = nullptr;
    std::optional<UsersModel> m_result;
    bool m_initial = true;
};

} // namespace pos
