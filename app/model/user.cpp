/*
 * Reads user profiles, either as full documents or as populated into another record. Both entry
 * points call readUser and differ only in a flag that relaxes two account keys. Values without a
 * field in the model are read for their type and then dropped.
 */
#include "model/user.h"

#include "model/json_read.h"
#include "model/location.h"

namespace pos {

namespace {

// The embedded flag changes nothing but the handling of "location" and "verified"; "_id" and
// "username" are required either way.
UserModel readUser(const Json &json, bool embedded)
{
    read::requireObject(json, "UserModel");
    UserModel u;
    // The condition skips the read only for an embedded user without the key. A full user lacking
    // "location" still reaches the read of a required record, and an embedded user that does have
    // one gets it checked as strictly as a full user.
    if (!embedded || !read::isMissing(json, "location"))
        (void)read::record<LocationModel>(json, "location");
    (void)read::optional<qint64>(json, "role");
    if (!embedded || !read::isMissing(json, "verified"))
        read::check<bool>(json, "verified");
    // A missing flag counts as true here and for the three privacy settings below. These defaults
    // repeat the initial values in the class, so change both together.
    u.usernameCreated = read::orDefault<bool>(json, "usernameCreated", true);
    u.profileCreated = read::orDefault<bool>(json, "profileCreated", true);
    (void)read::orDefault<bool>(json, "disabled", false);
    (void)read::orDefault<bool>(json, "blocked", false);
    (void)read::orDefault<bool>(json, "deleted", false);
    u.id = read::required<QString>(json, "_id");
    (void)read::optional<QString>(json, "fcmToken");
    (void)read::optional<qint64>(json, "lastLoggedIn");
    (void)read::optional<qint64>(json, "created");
    u.username = read::required<QString>(json, "username");
    u.dob = read::optional<qint64>(json, "dob");
    u.image = read::optional<QString>(json, "image");
    u.name = read::optional<QString>(json, "name");
    // Same text as the field's initial value in the class; the two have to stay equal.
    u.status = read::orDefault<QString>(json, "status", QStringLiteral("No Status"));
    u.gender = read::optional<int>(json, "gender");
    (void)read::optional<qint64>(json, "postCount");
    (void)read::optional<qint64>(json, "followersCount");
    (void)read::optional<qint64>(json, "followingCount");
    (void)read::optional<QList<JsonValue>>(json, "followers");
    (void)read::optional<QString>(json, "countryCode");
    u.lowVisibility = read::orDefault<bool>(json, "lowVisibility", true);
    u.chatInvites = read::orDefault<bool>(json, "chatInvites", true);
    u.meetupInvites = read::orDefault<bool>(json, "meetupInvites", true);
    return u;
}

} // namespace

UserModel UserModel::fromJson(const Json &json)
{
    return readUser(json, false);
}

UserModel UserModel::fromEmbeddedJson(const Json &json)
{
    return readUser(json, true);
}

UsersModel UsersModel::fromJson(const Json &list)
{
    UsersModel users;
    // The JSON is the array itself with no object around it, so there is no requireObject call
    // first.
    users.users = read::recordListOf<UserModel>(list, "users");
    return users;
}

} // namespace pos
