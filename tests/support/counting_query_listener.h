#pragma once

// A real query listener that counts the subscriptions asked of it, for tests that a list keeps (or ends) its
// subscriptions. Only for tests that link the platform layer.

#include "platform/document_listener.h"

#include <memory>

namespace pos::test {

class CountingQueryListener : public QueryListener
{
public:
    explicit CountingQueryListener(QueryListener &real)
        : m_real(real)
    {
    }

    std::unique_ptr<DocumentSubscription> listen(const DocumentQuery &query, QuerySnapshotHandler onSnapshot,
                                                 ListenErrorHandler onError = {}) override
    {
        ++listens;
        return m_real.listen(query, std::move(onSnapshot), std::move(onError));
    }

    int listens = 0;

private:
    QueryListener &m_real;
};

} // namespace pos::test
