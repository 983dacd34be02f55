#pragma once

// The kiosk's shopping assistant: a customer holds the hold-to-speak button and asks; the final text goes to the
// assistant with mode "kiosk", question and answer show as bubbles, and the answer's products, batches and
// categories as a row of tiles under the newest answer. Product and batch tiles add to the guest-sales cart; a
// category tile lists that category's products. Voice only: no typed input.

#include "model/json_fwd.h"
#include "route/screen_context.h"
#include "screen/self_checkout/ai_assistant/assistant_reply_reader.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QTimer;
class QVBoxLayout;

namespace pos {

class SpeechToTextButton;

// The tiles of a result set, at most 50 of each kind (batches only with available stock), in one horizontally
// scrolling row. `pictures` false leaves the pictures out (their fallback sign stands in).
struct AssistantTileActions
{
    std::function<void(const ProductModel &)> onProduct;
    std::function<void(const ProductBatchModel &)> onBatch;
    std::function<void(const CategoryModel &)> onCategory;
};
QWidget *buildAssistantResultRow(const AssistantResults &results, const AssistantTileActions &actions, bool pictures,
                                 QWidget *parent = nullptr);
// The status line of a tile: text and whether it is green.
std::pair<QString, bool> productTileStatus(const ProductModel &product);
std::pair<QString, bool> batchTileStatus(const ProductBatchModel &batch);
// The batch a stock-tracked product's tap takes: the oldest by creation time (the later in the list on a tie);
// batches without a creation time come last. None for an empty list.
std::optional<ProductBatchModel> oldestInStockBatch(const QList<ProductBatchModel> &batches);

class SelfCheckoutAiPanel : public QWidget
{
    Q_OBJECT
public:
    struct Msg
    {
        QString role; // "user" or "assistant"
        QString text;
    };

    explicit SelfCheckoutAiPanel(const ScreenContext &context, QWidget *parent = nullptr);
    ~SelfCheckoutAiPanel() override;

    // Back to the empty look: no conversation, no tiles.
    void clearAllMessages();

    const QList<Msg> &messages() const { return m_messages; }
    const AssistantResults &results() const { return m_results; }
    bool isBusy() const { return m_busy; }
    bool isLoadingResults() const { return m_loadingResults; }
    int thinkingSeconds() const { return m_thinkingSeconds; }
    const QString &question() const { return m_question; }
    SpeechToTextButton *speechButton() const { return m_speech; }

    // The recogniser's text: fills the question; a final one asks it.
    void _onText(const QString &text, bool isFinal);
    QCoro::Task<void> _ask(QString question);
    QCoro::Task<void> _onProductTap(ProductModel product);
    QCoro::Task<void> _onBatchTap(ProductBatchModel batch);
    QCoro::Task<void> _loadCategoryProducts(CategoryModel category);
    QCoro::Task<void> _parseAssistantData(Json payload, std::optional<QString> url);

private:
    void checkJWTstatus();
    QCoro::Task<void> _handleSingleBatchProduct(ProductModel product, QList<ProductBatchModel> batches);
    void startThinking();
    void stopThinking();
    void _scrollToEndSoon();
    void redraw();
    QString storeId() const;

    const ScreenContext *m_context = nullptr;
    QString m_question;
    QList<Msg> m_messages;
    bool m_busy = false;
    int m_thinkingSeconds = 0;
    QTimer *m_thinkingTimer = nullptr;
    AssistantResults m_results;
    bool m_loadingResults = false;

    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_list = nullptr;
    SpeechToTextButton *m_speech = nullptr;
};

} // namespace pos
