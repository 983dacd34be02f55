#pragma once

// Awaiting a dialog from a coroutine without a nested event loop.

#include <QCoreApplication>
#include <QDialog>
#include <QPointer>

#include <coroutine>
#include <memory>

namespace pos {

// Awaits the end of a dialog opened with open() (or already shown): its result, or that the dialog was destroyed first
// (its screen closed under it). A destroyed dialog resumes the awaiter from the event loop once it is gone: `destroyed`
// comes from inside the dialog's destructor, where nothing of it may be touched any more.
struct DialogOutcome
{
    int result = QDialog::Rejected;
    bool destroyed = false;
};

class DialogClosed
{
public:
    // `open`: opens the dialog with open() once the awaiter waits; false: the dialog is already shown.
    explicit DialogClosed(QDialog *dialog, bool open = true)
        : m_dialog(dialog)
        , m_open(open)
    {
    }

    bool await_ready() const noexcept
    {
        if (m_dialog.isNull())
            m_state->outcome.destroyed = true;
        return m_dialog.isNull();
    }

    void await_suspend(std::coroutine_handle<> handle)
    {
        m_state->handle = handle;
        // A dialog deleted on close is deleted once the awaiter has read it: closing posts its deletion before
        // `finished`, so the event loop would otherwise delete it before the awaiter resumes.
        const bool deleteOnClose = m_dialog->testAttribute(Qt::WA_DeleteOnClose);
        m_dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        // Resumed from the event loop, as a signal await would be: the dialog finishes the press that closed it
        // (and what that press sets after closing it) before the awaiter reads the outcome.
        QObject::connect(m_dialog, &QDialog::finished, m_dialog,
                         [state = m_state, dialog = m_dialog, deleteOnClose](int result) {
                             if (state->done)
                                 return;
                             state->done = true;
                             state->outcome.result = result;
                             QMetaObject::invokeMethod(
                                 QCoreApplication::instance(),
                                 [state, dialog, deleteOnClose] {
                                     state->handle.resume();
                                     if (!dialog || !deleteOnClose)
                                         return;
                                     // Opened again by the awaiter: deleted when that showing closes.
                                     if (dialog->isVisible())
                                         dialog->setAttribute(Qt::WA_DeleteOnClose);
                                     else
                                         dialog->deleteLater();
                                 },
                                 Qt::QueuedConnection);
                         });
        QObject::connect(m_dialog, &QObject::destroyed, [state = m_state] {
            if (state->done)
                return;
            state->done = true;
            state->outcome.destroyed = true;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [state] { state->handle.resume(); }, Qt::QueuedConnection);
        });
        if (m_open)
            m_dialog->open();
    }

    DialogOutcome await_resume() const noexcept { return m_state->outcome; }

private:
    struct State
    {
        std::coroutine_handle<> handle;
        DialogOutcome outcome;
        bool done = false;
    };

    QPointer<QDialog> m_dialog;
    bool m_open = true;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace pos
