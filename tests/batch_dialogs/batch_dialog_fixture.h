#pragma once

// The batch dialogs of the buying carts over the administration home's set-up: the conditions as documents on the
// emulator, a cart engine with its carts started for store "s1", and builders for the product and the replies the
// dialogs read.

#include "bloc/cart_bloc.h"
#include "model/model_fixture.h"
#include "screen/admin_home/admin_home_fixture.h"
#include "support/run_task.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace pos::test {

class BatchDialogTest : public AdminHomeTest
{
protected:
    void SetUp() override
    {
        AdminHomeTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        runTask(cartBloc.initAllCarts(QStringLiteral("st1"), QStringLiteral("s1"), QStringLiteral("t1")));
        context.cartBloc = &cartBloc;
        store.buyBackCommissionRate = 10;
        staff.id = QStringLiteral("st1");
        staff.name = QStringLiteral("SAM");
        write(QStringLiteral("ProductCondition/c-new"), {{"name", "New"}, {"position", 0}, {"deleted", false}});
        write(QStringLiteral("ProductCondition/c-used"), {{"name", "Used"}, {"position", 1}, {"deleted", false}});
        write(QStringLiteral("ProductCondition/c-gone"), {{"name", "Gone"}, {"position", 2}, {"deleted", true}});
        toasts.clear();
    }

    // A serial-numbered phone: cost 120 and price 150 with tax, vat 20, one custom field.
    static ProductModel phone(const Json &changes = Json())
    {
        Json product = loadModelJson("products_page.json")["products"][0];
        product.update(Json{{"_id", "p1"},
                            {"name", "Phone X"},
                            {"description", "A phone"},
                            {"costPrice", 120},
                            {"price", 150},
                            {"vat", 20},
                            {"enableStock", true},
                            {"enableSerialNumber", true},
                            {"customFields", Json::array({"Colour"})},
                            {"categories", Json::array()}});
        if (changes.is_object())
            product.update(changes);
        return ProductModel::fromJson(product);
    }

    // The insights reply of a condition, `changes` replacing fields.
    static Json insightsJson(const Json &changes = Json())
    {
        Json insights = loadModelJson("product_quick_insight.json");
        if (changes.is_object())
            insights.update(changes);
        return insights;
    }

    // One entry of the purchase history.
    static Json purchaseEntry(qint64 createdOn, double cost, double price, const Json &changes = Json())
    {
        Json entry = loadModelJson("sale.json");
        entry["createdOn"] = createdOn;
        entry["costPrice"] = cost;
        entry["price"] = price;
        if (changes.is_object())
            entry.update(changes);
        return entry;
    }

    // The created batch as the backend answers.
    static Json createdBatch(const QString &id)
    {
        Json batch = loadModelJson("product_batch.json");
        batch["_id"] = id.toStdString();
        batch["product"] = "p1";
        return batch;
    }

    // Chooses the condition with this label in the drop-down under `root`, as a user would.
    static void chooseCondition(QWidget *root, const QString &label)
    {
        auto *box = root->findChild<QComboBox *>(QStringLiteral("conditionDropDown"));
        ASSERT_TRUE(box);
        ASSERT_TRUE(waitUntil([&] { return box->findText(label) >= 0; })) << label.toStdString();
        box->setCurrentIndex(box->findText(label));
        emit box->activated(box->findText(label));
    }

    // Types into a field as a user: replaces its text key by key.
    static void typeInto(QLineEdit *field, const QString &text)
    {
        ASSERT_TRUE(field);
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        if (!text.isEmpty())
            QTest::keyClicks(field, text);
    }

    CartBloc cartBloc;
    StaffModel staff;
};

} // namespace pos::test
