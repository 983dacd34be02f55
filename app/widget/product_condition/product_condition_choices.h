#pragma once

// The conditions a batch can be in: the live list of the "ProductCondition" documents that are not deleted, in their
// `position` order, as the batch dialogs' drop-downs offer them (the document id as value, the name as label).

#include "model/product_condition.h"

#include <QList>
#include <QObject>

#include <optional>

class QWidget;

namespace pos {

class LiveQuery;
class QueryListener;

class ProductConditionChoices : public QObject
{
    Q_OBJECT
public:
    // Follows the list while `shownWith` is shown; without a listener the list stays empty.
    ProductConditionChoices(QueryListener *listener, QWidget *shownWith);

    // Whether the query has delivered a result.
    bool hasResult() const { return m_hasResult; }
    // The readable conditions of the latest result; a document without a name is left out.
    const QList<ProductConditionModel> &conditions() const { return m_conditions; }
    std::optional<ProductConditionModel> byId(const QString &id) const;

signals:
    void changed();

private:
    LiveQuery *m_query = nullptr;
    QList<ProductConditionModel> m_conditions;
    bool m_hasResult = false;
};

} // namespace pos
