#pragma once

// The batch viewer of one product in one store: on the left its batches by stock state and condition, found by a
// search, and in administration its sold lines and lost batches; on the right the chosen batch or buyback line with
// its figures, quick insights, label rows and timeline. A pane keeps its replies while the batch stays chosen and
// fetches again after "Edit Variant" or a note.

#include "model/product/product_condition_stock.h"
#include "model/product/product_model.h"
#include "model/product_batch_history.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"
#include "platform/storage_upload.h"
#include "route/screen_context.h"
#include "widget/batch_selector_alert_dialog_for_print_barcode/batch_viewer_model.h"

#include <QDialog>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTabWidget;
class QVBoxLayout;

namespace pos {

class TimelineNoteSender;

// The history of the batch a details pane shows, as its fetch left it: neither set while it runs.
struct BatchPaneHistory
{
    std::optional<ProductBatchTimeLineHistoryModel> history;
    std::optional<QString> failure;
};

class BatchSelectorAlertDialogForPrintBarcode : public QWidget
{
    Q_OBJECT
public:
    // No terminal: the administration mode, with the Sold and Lost tabs and the mark-as-found actions.
    BatchSelectorAlertDialogForPrintBarcode(const ScreenContext &services, ProductModel product, StoreModel store,
                                            std::optional<TerminalModel> terminal, QString initialSearchText,
                                            std::optional<StaffModel> staff, QWidget *parent = nullptr);
    ~BatchSelectorAlertDialogForPrintBarcode() override;

    const BatchViewerSelection &selection() const { return m_selection; }
    bool conditionsLoaded() const { return m_conditionsLoaded; }
    QTabWidget *tabs() const { return m_tabs; }
    QLineEdit *searchField() const { return m_search; }
    QPushButton *editVariantButton() const { return m_editVariant; }
    // The details pane's content: the batch's, the line's, or "No batch selected".
    QWidget *details() const { return m_detailsContent; }
    // Whether the details pane shows a fetched batch (its last fetch succeeded).
    bool detailsSettled() const { return m_detailsSettled; }
    // The mark-as-found dialog last opened, while it is open.
    QDialog *markAsFoundDialog() const { return m_markAsFound; }

    void initConditionDataFromAPI();

signals:
    // The details pane was drawn anew.
    void detailsChanged();

private:
    QCoro::Task<void> loadConditions();
    QWidget *buildListPane();
    void searchChanged(const QString &text);
    QCoro::Task<void> buildSearchProductBatchesWithProductFilter();
    void showSearchRows(const QList<ProductBatchModel> &batches);
    void showListMessage(QVBoxLayout *list, const QString &text);
    void buildProductConditionSelector();
    void buildBatchSelectorForProductConditionDetailView(const QString &tabKey, QVBoxLayout *list);
    QCoro::Task<void> buildProductBatchesSold();
    QCoro::Task<void> buildInStockProductBatches();
    void buildProductBatchList(const QList<ProductBatchModel> &batches);
    QCoro::Task<void> selectSoldLine(QString batchId);
    QCoro::Task<void> editVariant();

    void selectionChanged();
    QCoro::Task<void> refreshDetails();
    void drawDetails();
    void historyArrived();
    void setDetails(QWidget *content);
    QWidget *batchDetails(const ProductBatchModel &batch);
    QWidget *buildPurchaseDetails(const PurchaseModel &line, const ProductBatchModel &batch);
    QWidget *quickInsights(const ProductBatchModel &batch);
    QWidget *labelRows(const LabelRows &rows, const ProductBatchModel &batch);
    QWidget *timeline(const ProductBatchModel &batch);
    // Which stock-control dialog a "Mark as Found" opens: a quantity, or a choice of lost serial numbers.
    enum class MarkAsFoundKind { quantity, serials };
    QWidget *markAsFoundButton(MarkAsFoundKind kind, const ProductBatchModel &batch);
    void openMarkAsFound(MarkAsFoundKind kind, const ProductBatchModel &batch);
    QCoro::Task<void> printLabel(ProductBatchModel batch, int position, QString serialNumber);
    QCoro::Task<void> pickNotePicture();
    void onNoteSuccessUpdate();
    bool terminalMode() const { return m_terminal.has_value(); }
    qint64 now() const;

    const ScreenContext *m_services = nullptr;
    QPointer<QDialog> m_markAsFound;
    ProductModel m_product;
    StoreModel m_store;
    std::optional<TerminalModel> m_terminal;
    std::optional<StaffModel> m_staff;

    BatchViewerSelection m_selection;
    QList<ProductAvailabilityByConditionModel> m_availability;
    QMap<QString, QList<ProductBatchByConditionModel>> m_batchesByCondition;
    bool m_conditionsLoaded = false;
    QString m_availabilityFailure;
    std::optional<ImageFile> m_notePicture;
    QString m_noteText;
    QList<ProductBatchModel> m_lostBatches;
    std::optional<ProductBatchModel> m_fetchedBatch;
    std::shared_ptr<BatchPaneHistory> m_paneHistory = std::make_shared<BatchPaneHistory>();
    TimelineNoteSender *m_noteSender = nullptr;
    int m_searchRequest = 0;
    int m_detailsRequest = 0;
    bool m_searchAnswered = false;
    bool m_detailsSettled = false;

    QPushButton *m_editVariant = nullptr;
    QLineEdit *m_search = nullptr;
    QStackedWidget *m_listStack = nullptr;
    QVBoxLayout *m_searchList = nullptr;
    QTabWidget *m_tabs = nullptr;
    QMap<QString, QVBoxLayout *> m_tabLists;
    QScrollArea *m_detailsScroll = nullptr;
    QWidget *m_detailsContent = nullptr;
};

} // namespace pos
