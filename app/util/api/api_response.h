#pragma once

// The result of every backend call, the HTTP method of a call, and the errors a call throws when there is no
// result to hand back.

#include "model/json_value.h"
#include "util/enum/enum_traits.h"

#include <QString>

#include <array>
#include <stdexcept>
#include <string_view>

namespace pos {

// HTTP method of a backend call. `delete` is a C++ keyword, so its value is spelt `delete_`; its name and text form
// are still "delete" and "Request.delete".
enum class Request { get, post, put, delete_, patch };

template<>
struct EnumInfo<Request>
{
    static constexpr std::string_view typeName = "Request";
    static constexpr std::array<std::string_view, 5> names{"get", "post", "put", "delete", "patch"};
};

POS_ENUM(ApiResponseStatus, success, failure);

struct ApiResponse
{
    // On success the reply's "result" (null when absent); on failure the whole reply object.
    JsonValue data;
    // "Success", or the text to show the user.
    QString message;
    ApiResponseStatus status = ApiResponseStatus::failure;
    // The HTTP status of the reply it was made from; 0 for a result that no reply made.
    int statusCode = 0;

    bool isSuccess() const { return status == ApiResponseStatus::success; }
    // The backend said no (a 4xx reply): the user's to read, never a fault of this system.
    bool isRefusal() const { return !isSuccess() && statusCode >= 400 && statusCode <= 499; }
    bool operator==(const ApiResponse &) const = default;
};

// The reply's body is not a JSON object (empty, not JSON, or JSON of another kind), whatever its status.
class ApiParseError : public std::runtime_error
{
public:
    ApiParseError(int statusCode, const QString &reason);
    int statusCode() const { return m_statusCode; }

private:
    int m_statusCode;
};

// No reply came: refused or dropped connection, unknown host, TLS failure.
class ApiTransportError : public std::runtime_error
{
public:
    ApiTransportError(int networkError, const QString &reason);
    // The QNetworkReply::NetworkError code.
    int networkError() const { return m_networkError; }

private:
    int m_networkError;
};

// A path value that would change which resource a call reaches: empty, "." or "..". Qt drops dot segments even
// when percent-encoded, so "products/scan/s1/.." would go out as "products/scan"; nothing is sent.
class ApiPathValueError : public std::invalid_argument
{
public:
    explicit ApiPathValueError(const QString &value);
    QString value() const { return m_value; }

private:
    QString m_value;
};

} // namespace pos
