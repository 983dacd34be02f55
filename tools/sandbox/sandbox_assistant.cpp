// The assistant: no model, a plain search of the store's own catalogue. The question's words are matched against
// the store's products (name, description, codes and category names); the products matching the most words are the
// answer, in the reply shape the staff chat and the kiosk read: the answer text under "response", and the products
// as the output of the plan's last step.

#include "sandbox_query.h"
#include "sandbox_routes.h"
#include "sandbox_store.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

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
    for (const Match &match : std::as_const(matches)) {
        if (match.score != best)
            continue;
        found.push_back(match.product);
        if (named.size() < 5)
            named.append(QStringLiteral("%1 (%2)")
                             .arg(qtext(match.product.value("name", Json())))
                             .arg(match.product.value("price", 0.0), 0, 'f', 2));
    }
    QString answer;
    if (found.empty())
        answer = QStringLiteral("I could not find anything in this store for \"%1\".").arg(question);
    else if (found.size() == 1)
        answer = QStringLiteral("Here is what I found for \"%1\": %2.").arg(question, named.first());
    else
        answer = QStringLiteral("I found %1 products for \"%2\": %3.")
                     .arg(found.size())
                     .arg(question, named.join(QStringLiteral(", ")));
    Json reply = Json::object();
    reply["response"] = text(answer);
    reply["plan"] = Json{{"steps", Json::array({Json{{"name", "productSearch"}}})}};
    reply["stepOutputs"] = Json{{"productSearch", Json{{"data", Json{{"result", found}}}}}};
    return Reply::result(reply);
}

} // namespace

void addAssistantRoutes(RouteTable &routes)
{
    routes.add("POST", "chatbot/v4", ask);
}

} // namespace pos::sandbox
