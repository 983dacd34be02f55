/*
 * Keeps an in-memory list of product conditions in step with a live query. Each result rebuilds
 * the list, passes the id-to-name pairs to the shared name store and then emits changed, so
 * listeners read the new state.
 */
#include "widget/product_condition/product_condition_choices.h"

#include "model/condition_names.h"
#include "model/json.h"
#include "platform/live_query.h"

#include <QLoggingCategory>
#include <QWidget>

namespace pos {

Q_LOGGING_CATEGORY(lcConditions, "pos.widget.conditions")

ProductConditionChoices::ProductConditionChoices(QueryListener *listener, QWidget *shownWith)
    : QObject(shownWith)
{
    // Without a listener m_query stays null and hasResult stays false.
    if (listener == nullptr)
        return;
    DocumentQuery query(QStringLiteral("ProductCondition"));
    query.where(QStringLiteral("deleted"), FieldOperator::equal, Json(false));
    query.orderedBy(QStringLiteral("position"));
    m_query = new LiveQuery(listener, query, shownWith, this);
    connect(m_query, &LiveQuery::resultChanged, this, [this] {
        QList<ProductConditionModel> conditions;
        for (const DocumentSnapshot &document : m_query->documents()) {
            try {
                conditions.append(ProductConditionModel(document));
            } catch (const std::exception &error) {
                // One unreadable condition hides only itself.
                qCDebug(lcConditions).noquote() << "A product condition could not be read:" << error.what();
            }
        }
        // The finished list is swapped in before the signal; a result whose documents all fail to
        // read still counts as a result, with an empty list.
        m_conditions = conditions;
        m_hasResult = true;
        QHash<QString, QString> names;
        for (const ProductConditionModel &condition : conditions)
            names.insert(condition.id, condition.name);
        rememberConditionNames(names);
        emit changed();
    });
}

std::optional<ProductConditionModel> ProductConditionChoices::byId(const QString &id) const
{
    // A linear search that returns a copy, so the caller's value survives the next result.
    for (const ProductConditionModel &condition : m_conditions) {
        if (condition.id == id)
            return condition;
    }
    return std::nullopt;
}

} // namespace pos
