#pragma once

// The profile of a user who signs in to the application (owners and managers). Read only: from the user's
// "User" document and from the user search.

#include "model/json_fwd.h"

#include <QList>
#include <QString>

#include <optional>

namespace pos {

class UserModel
{
public:
    QString id;
    QString username;
    std::optional<QString> image;
    std::optional<QString> name;
    QString status = QStringLiteral("No Status");
    std::optional<qint64> dob;
    // As the number the profile form stores.
    std::optional<int> gender;
    bool usernameCreated = true;
    bool profileCreated = true;
    bool lowVisibility = true;
    bool chatInvites = true;
    bool meetupInvites = true;

    // Every key is checked for its type, also those not kept.
    static UserModel fromJson(const Json &json);
    // The user as the backend populates it into another record (the administrator who confirmed a till
    // discrepancy): the account keys "location" and "verified" may be missing there; present, they are checked.
    static UserModel fromEmbeddedJson(const Json &json);

    bool operator==(const UserModel &) const = default;
};

// A bare list of users.
class UsersModel
{
public:
    QList<UserModel> users;

    static UsersModel fromJson(const Json &list);

    bool operator==(const UsersModel &) const = default;
};

} // namespace pos
