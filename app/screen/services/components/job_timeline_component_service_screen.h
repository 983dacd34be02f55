#pragma once

// The job's timeline beside its detail panel: the entries live from the document database, newest first, and the
// composer that posts a comment (with a picture when one is picked) through the backend.

#include "model/job_model.h"
#include "model/staff.h"
#include "model/terminal.h"
#include "platform/storage_upload.h"
#include "route/screen_context.h"

#include <QWidget>

#include <QCoroTask>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace pos {

class LiveQuery;

class JobTimelineComponentServiceScreen : public QWidget
{
    Q_OBJECT
public:
    JobTimelineComponentServiceScreen(JobModel job, StaffModel staff, TerminalModel terminal,
                                      const ScreenContext &context, QWidget *parent = nullptr);
    ~JobTimelineComponentServiceScreen() override;

    void setJob(const JobModel &job) { m_job = job; }
    bool isPosting() const { return m_posting; }
    const std::optional<ImageFile> &pickedPicture() const { return m_picked; }
    QLineEdit *commentField() const { return m_comment; }
    QPushButton *postButton() const { return m_post; }
    // The comments shown, top first.
    QStringList shownComments() const;
    // The text shown in place of the list ("Timeline not found", "Empty Timeline"); empty while entries show.
    QString stateText() const;

    void post();

private:
    void showEntries();
    QWidget *buildTimeLineWidget(const Json &entry, bool first, QWidget *parent);
    QCoro::Task<void> pickPicture();
    QCoro::Task<void> postComment(QString comment);
    QCoro::Task<void> loadAuthor(QString staffId, QPointer<QLabel> line, qint64 createdOn);
    void setPosting(bool posting);
    void showPicked();

    JobModel m_job;
    StaffModel m_staff;
    TerminalModel m_terminal;
    const ScreenContext *m_context = nullptr;
    LiveQuery *m_query = nullptr;
    bool m_posting = false;
    std::optional<ImageFile> m_picked;
    QToolButton *m_camera = nullptr;
    QLabel *m_preview = nullptr;
    QLineEdit *m_comment = nullptr;
    QPushButton *m_post = nullptr;
    QStackedWidget *m_body = nullptr;
    QLabel *m_state = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
};

} // namespace pos
