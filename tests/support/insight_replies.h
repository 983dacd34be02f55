#pragma once

// Small helpers of the dashboard and insight tests: the backend's success and failure envelopes, and the requests
// the loopback server recorded for one path.

#include "support/recording_http_server.h"
#include "support/test_paths.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include "model/json.h"

#include <chrono>
#include <stdexcept>
#include <string>

namespace pos::test {

inline ScriptedReply insightReply(const Json &value, std::chrono::milliseconds delay = std::chrono::milliseconds(0))
{
    ScriptedReply reply = ScriptedReply::json(200, QByteArray::fromStdString(Json{{"result", value}}.dump()));
    reply.delay = delay;
    return reply;
}

// A refusal whose message the screens show (the backend puts it under "result").
inline ScriptedReply insightFailure(const QString &message)
{
    return ScriptedReply::json(404, QByteArray::fromStdString(Json{{"result", message.toStdString()}}.dump()));
}

inline QList<RecordedRequest> requestsTo(const RecordingHttpServer &server, const QString &path)
{
    QList<RecordedRequest> found;
    for (const RecordedRequest &request : server.requests())
        if (request.path == path)
            found.append(request);
    return found;
}

// A record fixture of tests/data/model.
inline Json modelFixture(const QString &file)
{
    QFile in(testDataDir() + QStringLiteral("/model/") + file);
    if (!in.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing fixture " + file.toStdString());
    return Json::parse(in.readAll().toStdString());
}

// The fixture category, product and staff member under another id and name.
inline Json categoryRecord(const std::string &id, const std::string &name)
{
    Json category = modelFixture(QStringLiteral("category.json"));
    category.erase("id");
    category["_id"] = id;
    category["name"] = name;
    return category;
}

inline Json productRecord(const std::string &id, const std::string &name, double remainingStock = 1)
{
    Json product = modelFixture(QStringLiteral("products_page.json"))["products"][0];
    product["_id"] = id;
    product["name"] = name;
    product["barcode"] = "B" + id;
    product["remainingStock"] = remainingStock;
    return product;
}

inline Json staffRecord(const std::string &id, const std::string &name)
{
    Json staff = modelFixture(QStringLiteral("staff.json"));
    staff["_id"] = id;
    staff["name"] = name;
    return staff;
}

// The fixture's sold line under another id, name, batch and price; `withInvoice` keeps its invoice (paid "Cash"
// and "Card"), else the line carries none.
inline Json saleRecord(const std::string &id, const std::string &name, const Json &batchId, double price,
                       bool withInvoice = true)
{
    Json sale = modelFixture(QStringLiteral("posted_bundle.json"))["sales"][0];
    sale["_id"] = id;
    sale["name"] = name;
    sale["batchId"] = batchId;
    sale["price"] = price;
    sale.erase("originalInvoice");
    if (withInvoice)
        sale["invoiceData"] = modelFixture(QStringLiteral("invoice.json"));
    else
        sale.erase("invoiceData");
    return sale;
}

inline QString queryOf(const RecordedRequest &request, const QString &key)
{
    for (const auto &[name, value] : request.queryItems())
        if (name == key)
            return value;
    return {};
}

} // namespace pos::test
