/*
 * Picks the text for a refused call from three places in turn, passing over any that is blank or
 * reads "null".
 */
#include "util/api/refusal_text.h"

#include "model/json.h"

namespace pos::api {

namespace {

// The comparison comes after trimming and is case-sensitive: " null " becomes empty, "Null" is
// shown.
QString shownText(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed == QLatin1String("null") ? QString() : trimmed;
}

} // namespace

QString refusalText(const ApiResponse &reply, const QString &fallback)
{
    if (!shownText(reply.message).isEmpty())
        return reply.message;
    // The body may be no object or hold a "message" that isn't text; both fall through to the
    // fallback instead of throwing.
    const Json &body = reply.data.get();
    if (body.is_object()) {
        const auto it = body.find("message");
        if (it != body.end() && it->is_string()) {
            const QString text = shownText(QString::fromStdString(it->get<std::string>()));
            if (!text.isEmpty())
                return text;
        }
    }
    return fallback;
}

} // namespace pos::api
