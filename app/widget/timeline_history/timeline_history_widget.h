#pragma once

// The batch timeline: the whole batch (a header, the add-note panel and one card per entry) or one serial number
// (a compact row per entry that concerns it), drawn as a vertical line of dots in a scroll area. The panel fetches
// nothing itself; the viewer hands it the history and owns the pending note.

#include "model/product_batch_history.h"
#include "model/product_batch_model.h"
#include "model/staff.h"
#include "model/store.h"
#include "platform/storage_upload.h"
#include "route/screen_context.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace pos {

// The add-note panel's inputs; the viewer keeps the note and the picture across redraws.
struct TimelineNoteForm
{
    std::optional<ImageFile> pickedImage;
    std::function<void()> onPickImage;
    QString noteText;
    std::function<void(const QString &text)> onNoteTextChanged;
    std::optional<StaffModel> staff;
    std::function<void()> onNoteSuccessUpdate;
};

class TimelineHistoryWidget : public QWidget
{
    Q_OBJECT
public:
    // The whole-batch view, with the note form.
    TimelineHistoryWidget(const ScreenContext &services, ProductBatchModel productBatch,
                          const ProductBatchTimeLineHistoryModel &history, StoreModel store, TimelineNoteForm noteForm,
                          QWidget *parent = nullptr);
    // One serial number's view.
    TimelineHistoryWidget(const ScreenContext &services, ProductBatchModel productBatch,
                          const ProductBatchTimeLineHistoryModel &history, StoreModel store, QString serialNumber,
                          QWidget *parent = nullptr);
    ~TimelineHistoryWidget() override;

    bool isBatchTimeline() const { return m_isBatchTimeline; }
    int entryCount() const { return int(m_entries.size()); }
    const QList<ProductBatchTimelineEntryModel> &entries() const { return m_entries; }
    QLineEdit *noteField() const { return m_noteField; }
    QPushButton *addNoteButton() const { return m_addNote; }
    bool isAddingNote() const { return m_isAddingNote; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildBatchTimeline();
    void buildSingleItemTimeline();
    QWidget *buildAddNoteOnTimeline();
    QWidget *buildModernTimelineCard(const ProductBatchTimelineEntryModel &entry, QWidget *parent);
    QWidget *buildSingleItemRow(const ProductBatchTimelineEntryModel &entry, QWidget *parent);
    QLabel *invoiceLinkLabel(const ProductBatchTimelineEntryModel &entry, QWidget *parent);
    QWidget *timelineList(const QList<QWidget *> &rows, int lineWidth);
    void openDocument(const ProductBatchTimelineEntryModel &entry);
    QCoro::Task<void> addNote();
    void setAddingNote(bool adding);

    ScreenContext m_services;
    ProductBatchModel m_productBatch;
    StoreModel m_store;
    bool m_isBatchTimeline = true;
    std::optional<QString> m_serialNumber;
    TimelineNoteForm m_noteForm;
    QList<ProductBatchTimelineEntryModel> m_entries;
    bool m_isAddingNote = false;

    QVBoxLayout *m_column = nullptr;
    QScrollArea *m_scroll = nullptr;
    QLineEdit *m_noteField = nullptr;
    QPushButton *m_addNote = nullptr;
};

} // namespace pos
