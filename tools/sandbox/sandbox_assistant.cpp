// The assistant: no model, a plain search of the store's own catalogue. The question's words are matched against
// the store's products (name, description, codes and category names); the products matching the most words are the
// answer, in the reply shape the staff chat and the kiosk read: the answer text under "response", and the products
// as the output of the plan's last step. Beside it, the picture upload of a caller without a cloud user: the picture
// goes into the sandbox's picture storage and the reply names the address it is read back from.

#include "sandbox_query.h"
#include "sandbox_routes.h"
#include "sandbox_server.h"
#include "sandbox_store.h"

#include <QPointer>
#include <QUrl>
#include <QUuid>

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <limits>

namespace pos::sandbox {

namespace {

// Words a question is made of that name no product.
const QSet<QString> &commonWords()
{
    static const QSet<QString> words = {
        QStringLiteral("a"),      QStringLiteral("an"),      QStringLiteral("and"),   QStringLiteral("any"),
        QStringLiteral("are"),    QStringLiteral("can"),     QStringLiteral("cost"),  QStringLiteral("do"),
        QStringLiteral("does"),   QStringLiteral("find"),    QStringLiteral("for"),   QStringLiteral("have"),
        QStringLiteral("how"),    QStringLiteral("i"),       QStringLiteral("in"),    QStringLiteral("is"),
        QStringLiteral("it"),     QStringLiteral("looking"), QStringLiteral("me"),    QStringLiteral("much"),
        QStringLiteral("my"),     QStringLiteral("need"),    QStringLiteral("of"),    QStringLiteral("or"),
        QStringLiteral("please"), QStringLiteral("show"),    QStringLiteral("some"),  QStringLiteral("the"),
        QStringLiteral("there"),  QStringLiteral("to"),      QStringLiteral("want"),  QStringLiteral("what"),
        QStringLiteral("which"),  QStringLiteral("with"),    QStringLiteral("you"),   QStringLiteral("your"),
        QStringLiteral("get"),    QStringLiteral("sell"),    QStringLiteral("stock"), QStringLiteral("buy")};
    return words;
}

QStringList questionWords(const QString &question)
{
    static const QRegularExpression separators(QStringLiteral("[^\\p{L}\\p{N}]+"));
    QStringList words;
    for (const QString &word : question.toLower().split(separators, Qt::SkipEmptyParts)) {
        if (!commonWords().contains(word) && !words.contains(word))
            words.append(word);
    }
    return words;
}

// The product's batches in its store with units for sale, by condition as the store orders them.
QList<Json> batchesForSale(SandboxStore &store, const Json &product)
{
    const QString productId = qtext(product.value("_id", Json()));
    const QString storeId = qtext(product.value("store", Json()));
    QList<Json> batches;
    if (!isTrue(product, "enableStock"))
        return batches;
    for (const Json &batch : store.withValue(QStringLiteral("ProductBatch"), "product", productId)) {
        if (qtext(batch.value("store", Json())) == storeId && !flag(batch, "deleted") &&
            batch.value("availableStock", Json()).is_number() && batch["availableStock"].get<double>() > 0)
            batches.append(batch);
    }
    const auto position = [&](const Json &batch) {
        const std::optional<Json> condition =
            store.get(QStringLiteral("ProductCondition"), qtext(batch.value("condition", Json())));
        return condition ? condition->value("position", 0) : std::numeric_limits<int>::max();
    };
    std::stable_sort(batches.begin(), batches.end(),
                     [&](const Json &a, const Json &b) { return position(a) < position(b); });
    return batches;
}

QString conditionName(SandboxStore &store, const QString &id)
{
    const std::optional<Json> condition = store.get(QStringLiteral("ProductCondition"), id);
    const QString name = condition ? qtext(condition->value("name", Json())) : QString();
    return name.isEmpty() ? id : name;
}

// A batch as the assistant names it: its own keys (the batch, its code, price, condition, stock and the serial
// numbers for sale), not the stored record's bookkeeping.
Json namedBatch(const Json &batch)
{
    Json named = Json::object();
    for (const char *key : {"_id", "batchId", "barcode", "product", "condition", "price", "availableStock",
                            "remainingStock", "serialNumberAvailable", "serialNumberRemaining", "image", "createdOn"}) {
        if (batch.contains(key))
            named[key] = batch[key];
    }
    return named;
}

Reply ask(Call &call)
{
    if (!call.body().is_object())
        refuse(400, QStringLiteral("The body is not a JSON object"));
    const QString storeId = requiredText(call.body(), "storeId");
    requireStore(call.store, call.caller, storeId);
    const QString question = requiredText(call.body(), "question").trimmed();
    if (question.isEmpty())
        refuse(422, QStringLiteral("Ask a question"));
    if (question.size() > 2000)
        refuse(422, QStringLiteral("The question is too long"));
    const Json history = call.body().value("conversationHistory", Json::array());
    if (!history.is_array())
        refuse(422, QStringLiteral("\"conversationHistory\" must be a list"));

    QHash<QString, QString> categoryNames;
    for (const Json &category : call.store.all(QStringLiteral("Category")))
        categoryNames.insert(qtext(category.value("_id", Json())), qtext(category.value("name", Json())));
    const QStringList words = questionWords(question);
    struct Match
    {
        Json product;
        int score;
    };
    QList<Match> matches;
    for (const Json &product : call.store.all(QStringLiteral("Product"))) {
        if (qtext(product.value("store", Json())) != storeId || flag(product, "deleted"))
            continue;
        QString haystack = qtext(product.value("name", Json())) + QLatin1Char(' ') +
                           qtext(product.value("description", Json())) + QLatin1Char(' ') +
                           qtext(product.value("eanOrUpc", Json()));
        for (const QString &category : textList(product, "categories"))
            haystack += QLatin1Char(' ') + categoryNames.value(category);
        int score = 0;
        for (const QString &word : words)
            score += haystack.contains(word, Qt::CaseInsensitive) ? 1 : 0;
        if (score > 0)
            matches.append({product, score});
    }
    int best = 0;
    for (const Match &match : std::as_const(matches))
        best = std::max(best, match.score);
    Json found = Json::array();
    QStringList named;
    int products = 0;
    for (const Match &match : std::as_const(matches)) {
        if (match.score != best)
            continue;
        found.push_back(match.product);
        ++products;
        const QList<Json> batches = batchesForSale(call.store, match.product);
        // Each condition for sale with its price (the batches follow the product, as the assistant names them);
        // a product without stock or batches by its own price.
        QStringList offers;
        for (const Json &batch : batches) {
            found.push_back(namedBatch(batch));
            offers.append(QStringLiteral("%1 at %2 (%3 in stock)")
                              .arg(conditionName(call.store, qtext(batch.value("condition", Json()))))
                              .arg(batch.value("price", 0.0), 0, 'f', 2)
                              .arg(batch.value("availableStock", 0.0)));
        }
        if (named.size() < 5)
            named.append(offers.isEmpty() ? QStringLiteral("%1 (%2)")
                                                .arg(qtext(match.product.value("name", Json())))
                                                .arg(match.product.value("price", 0.0), 0, 'f', 2)
                                          : QStringLiteral("%1: %2").arg(qtext(match.product.value("name", Json())),
                                                                         offers.join(QStringLiteral(", "))));
    }
    QString answer;
    if (products == 0)
        answer = QStringLiteral("I could not find anything in this store for \"%1\".").arg(question);
    else if (products == 1)
        answer = QStringLiteral("Here is what I found for \"%1\": %2.").arg(question, named.first());
    else
        answer = QStringLiteral("I found %1 products for \"%2\": %3.")
                     .arg(products)
                     .arg(question, named.join(QStringLiteral(", ")));
    Json reply = Json::object();
    reply["response"] = text(answer);
    reply["plan"] = Json{{"steps", Json::array({Json{{"name", "productSearch"}}})}};
    reply["stepOutputs"] = Json{{"productSearch", Json{{"data", Json{{"result", found}}}}}};
    return Reply::result(reply);
}

// The bytes of the form's part named `name`, or none when the body is no multipart form holding one.
std::optional<QByteArray> formPart(const QByteArray &body, const QByteArray &contentType, const QByteArray &name)
{
    const qsizetype at = contentType.indexOf("boundary=");
    if (at < 0)
        return std::nullopt;
    QByteArray boundary = contentType.mid(at + 9).trimmed();
    if (const qsizetype end = boundary.indexOf(';'); end >= 0)
        boundary.truncate(end);
    if (boundary.startsWith('"') && boundary.endsWith('"') && boundary.size() >= 2)
        boundary = boundary.mid(1, boundary.size() - 2);
    if (boundary.isEmpty())
        return std::nullopt;
    const QByteArray marker = "--" + boundary;
    qsizetype from = body.indexOf(marker);
    while (from >= 0) {
        const qsizetype start = from + marker.size();
        const qsizetype end = body.indexOf(marker, start);
        if (end < 0)
            return std::nullopt;
        const QByteArray part = body.mid(start, end - start);
        const qsizetype headersEnd = part.indexOf("\r\n\r\n");
        if (headersEnd >= 0) {
            const QByteArray headers = part.left(headersEnd).toLower();
            if (headers.contains("name=\"" + name.toLower() + "\"")) {
                QByteArray bytes = part.mid(headersEnd + 4);
                if (bytes.endsWith("\r\n"))
                    bytes.chop(2);
                return bytes;
            }
        }
        from = end;
    }
    return std::nullopt;
}

constexpr qsizetype kMaxPictureBytes = 2 * 1024 * 1024;
const QString kUploadBucket = QStringLiteral("sandbox-uploads");

// The upload carries its credential in the query (a form post has no room for the usual headers): a staff token
// this sandbox issued, or an ID token of the sign-in emulator.
QCoro::Task<Reply> uploadImage(Call &call)
{
    const QString token = call.query("authorization");
    const QString mode = call.query("authorizationMode");
    bool known = false;
    if (!token.isEmpty() && mode == QLatin1String("jwt")) {
        known = call.store.token(token).has_value();
    } else if (!token.isEmpty() && mode == QLatin1String("id_token")) {
        QPointer<SandboxServer> server(&call.server);
        const QString uid = co_await call.server.verifyIdToken(token);
        if (!server)
            co_return Reply::failure(503, QStringLiteral("The sandbox is stopping"));
        known = !uid.isEmpty();
    }
    if (!known)
        co_return Reply::failure(403, QStringLiteral("Please sign in again"));
    if (call.request.rawBody.size() > kMaxPictureBytes)
        co_return Reply::failure(413, QStringLiteral("The picture is too large"));
    const std::optional<QByteArray> bytes = formPart(call.request.rawBody, call.request.contentType, "image");
    if (!bytes || bytes->isEmpty())
        co_return Reply::failure(400, QStringLiteral("The upload holds no picture"));
    const QString name = QStringLiteral("staff-uploads/%1.jpg").arg(QUuid::createUuid().toString(QUuid::Id128));
    const QString downloadToken = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const Json object{{"name", text(name)},
                      {"bucket", text(kUploadBucket)},
                      {"contentType", "image/jpeg"},
                      {"size", std::to_string(bytes->size())},
                      {"downloadTokens", text(downloadToken)},
                      {"data", bytes->toBase64().toStdString()}};
    call.store.transaction(
        [&] { call.store.put(QStringLiteral("StorageObject"), kUploadBucket + QLatin1Char('/') + name, object); });
    const QString address = call.server.storageUrl() +
                            QStringLiteral("b/%1/o/%2?alt=media&token=%3")
                                .arg(kUploadBucket, QString::fromLatin1(QUrl::toPercentEncoding(name)), downloadToken);
    co_return Reply::json(200, Json{{"result", text(address)}});
}

} // namespace

void addAssistantRoutes(RouteTable &routes)
{
    routes.add("POST", "chatbot/v4", ask);
    routes.add("POST", "staffs/upload-image", uploadImage, Access::anyone);
}

} // namespace pos::sandbox
