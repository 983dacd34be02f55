#pragma once

// What the picker tests share: the isolated set-up (a loopback server standing in for the backend API, no signed-in
// cloud user and no staff token), a window of a realistic size to open the pickers over, and reply bodies built from
// records.

#include "support/isolated/isolated_test.h"
#include "support/recording_http_server.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

#include "model/json_fwd.h"
#include <gtest/gtest.h>

#include <memory>

namespace pos {
class SearchAlertDialog;
class StoreModel;
} // namespace pos

namespace pos::test {

class PickerTest : public IsolatedTest
{
public:
    static StoreModel store();
    // {"result": page}
    static ScriptedReply page(const Json &page, std::chrono::milliseconds delay = {});
    static Json customer(const QString &id, const QString &name, const QString &address = {},
                         const QString &postalCode = {});

protected:
    void SetUp() override;
    void TearDown() override;

    // Shows the dialog over the window (the test keeps ownership).
    void open(SearchAlertDialog *dialog);
    bool waitForRequests(int count) { return apiServer.waitForRequests(count); }
    // The names on the rows shown, top to bottom.
    static QStringList rowNames(const SearchAlertDialog *dialog);
    static QString queryValue(const RecordedRequest &request, const QString &key);

    std::unique_ptr<QWidget> window;
};

} // namespace pos::test
