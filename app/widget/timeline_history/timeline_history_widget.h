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
#include <QPointer>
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

// Sends the notes of one viewer. It lives with the viewer, not with a panel: a panel drawn anew while a note is on its
// way shows "Adding..." and ignores presses, and the note's outcome is still toasted and reported.
class TimelineNoteSender : public QObject
{
    Q_OBJECT
public:
    explicit TimelineNoteSender(const ScreenContext &services, QObject *parent = nullptr);

    bool isAddingNote() const { return m_isAddingNote; }
    // Uploads the picture, if any, then posts the note; ignored while a note is being added.
    QCoro::Task<void> send(QString batchId, QString text, std::optional<ImageFile> picture,
                           std::optional<StaffModel> staff);

signals:
    void addingChanged(bool adding);
    // The note was stored: the owner forgets the note and the picture and fetches the history again.
    void noteAdded();

private:
    void setAddingNote(bool adding);

    const ScreenContext *m_services = nullptr;
    bool m_isAddingNote = false;
};

// The add-note panel's inputs; the viewer keeps the note and the picture across redraws.
struct TimelineNoteForm
{
    std::optional<ImageFile> pickedImage;
    std::function<void()> onPickImage;
    QString noteText;
    std::function<void(const QString &text)> onNoteTextChanged;
    std::optional<StaffModel> staff;
    // The owner's sender; without one the button only checks the text.
    QPointer<TimelineNoteSender> sender;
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

    // The whole-batch view builds this many cards at first, and as many again each time the list nears its end.
    static constexpr int kFirstCards = 12;
    static constexpr int kMoreCards = 12;

    bool isBatchTimeline() const { return m_isBatchTimeline; }
    int entryCount() const { return int(m_entries.size()); }
    // The cards built so far (whole-batch view).
    int builtCards() const { return m_builtCards; }
    const QList<ProductBatchTimelineEntryModel> &entries() const { return m_entries; }
    QLineEdit *noteField() const { return m_noteField; }
    QPushButton *addNoteButton() const { return m_addNote; }
    bool isAddingNote() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildBatchTimeline();
    void buildSingleItemTimeline();
    QWidget *buildAddNoteOnTimeline();
    QWidget *buildModernTimelineCard(const ProductBatchTimelineEntryModel &entry, QWidget *parent);
    QWidget *buildSingleItemRow(const ProductBatchTimelineEntryModel &entry, QWidget *parent);
    QLabel *invoiceLinkLabel(const ProductBatchTimelineEntryModel &entry, QWidget *parent);
    QScrollArea *timelineScroll();
    QWidget *timelineNode(QWidget *content, bool first, bool last, int lineWidth, QWidget *list);
    QWidget *timelineList(const QList<QWidget *> &rows, int lineWidth);
    void appendCards(int count);
    void fillViewport();
    void openDocument(const ProductBatchTimelineEntryModel &entry);
    void addNote();
    void showAddingNote(bool adding);

    const ScreenContext *m_services = nullptr;
    ProductBatchModel m_productBatch;
    StoreModel m_store;
    bool m_isBatchTimeline = true;
    std::optional<QString> m_serialNumber;
    TimelineNoteForm m_noteForm;
    QList<ProductBatchTimelineEntryModel> m_entries;

    QVBoxLayout *m_column = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_list = nullptr;
    int m_builtCards = 0;
    QLineEdit *m_noteField = nullptr;
    QPushButton *m_addNote = nullptr;
};

} // namespace pos
