#pragma once

// A search field that offers suggestions as the user types: each change of the text asks for the suggestions of
// that text (the read of an older text is let go, and only the newest answer is shown), which hang below the field as
// wide as it and 200 high, with every occurrence of the typed text drawn in red. A tap or Enter on one chooses it.
// The list stays under the field when the window moves or resizes or the page scrolls.

#include "util/api/api_response.h"
#include "util/api/request_abort.h"

#include <QLineEdit>
#include <QStringList>

#include <QCoroTask>

#include <functional>

class QCompleter;
class QStringListModel;

namespace pos {

// The suggestions of an autocomplete reply (a list of records with a "name"): the typed text first, then each name
// that differs from it (case ignored). A failed or unreadable reply gives the typed text alone.
QStringList nameSuggestions(const QString &typed, const ApiResponse &reply);

class SuggestionField : public QLineEdit
{
    Q_OBJECT
public:
    using Suggest = std::function<QCoro::Task<QStringList>(QString text)>;

    explicit SuggestionField(Suggest suggest, QWidget *parent = nullptr);

    // The suggestions shown for the current text.
    QStringList suggestions() const;
    bool isPopupVisible() const;
    QCompleter *completer() const { return m_completer; }

    // The parts of `suggestion` to draw: each with whether it is an occurrence of `typed` (case ignored).
    static QList<QPair<QString, bool>> highlightParts(const QString &suggestion, const QString &typed);

signals:
    // A suggestion was chosen; the field holds its text. `row` is its place in suggestions(), which tells apart
    // suggestions of the same text.
    void chosen(const QString &text);
    void chosenAt(int row, const QString &text);

private:
    QCoro::Task<void> ask(QString text, quint64 generation);

    Suggest m_suggest;
    QCompleter *m_completer;
    QStringListModel *m_model;
    quint64 m_generation = 0;
    int m_chosenRow = -1;
    // The read of the newest text; a newer text, a choice or a cleared field lets it go.
    api::SupersededReads m_reads;
};

} // namespace pos
