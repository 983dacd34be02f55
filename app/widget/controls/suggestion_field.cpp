#include "widget/controls/suggestion_field.h"

#include "model/json.h"
#include "widget/controls/popup_follower.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QCompleter>
#include <QLoggingCategory>
#include <QPainter>
#include <QPointer>
#include <QStringListModel>
#include <QStyle>
#include <QStyledItemDelegate>

#include "util/logging.h"
#include <utility>

Q_LOGGING_CATEGORY(lcSuggestions, "pos.suggestions")

namespace pos {

namespace {

// Draws a suggestion with the field's text in red.
class HighlightDelegate : public QStyledItemDelegate
{
public:
    HighlightDelegate(const QLineEdit *field, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_field(field)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The row's background and focus from the style, without its text: the base class would fill the text in
        // again from the index and draw it under the highlighted one.
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        background.text.clear();
        const QWidget *view = option.widget;
        QStyle *style = view ? view->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &background, painter, view);
        const QString typed = m_field ? m_field->text() : QString();
        painter->save();
        painter->setFont(option.font);
        QRect area = option.rect.adjusted(8, 0, -8, 0);
        for (const auto &[part, match] : SuggestionField::highlightParts(index.data().toString(), typed)) {
            painter->setPen(match ? QColor(Qt::red) : QColor(Qt::black));
            painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter, part);
            area.setLeft(area.left() + option.fontMetrics.horizontalAdvance(part));
        }
        painter->restore();
    }

private:
    QPointer<const QLineEdit> m_field;
};

} // namespace

SuggestionField::SuggestionField(Suggest suggest, QWidget *parent)
    : QLineEdit(parent)
    , m_suggest(std::move(suggest))
    , m_completer(new QCompleter(this))
    , m_model(new QStringListModel(this))
{
    setObjectName(QStringLiteral("suggestionField"));
    setClearButtonEnabled(true);
    m_completer->setModel(m_model);
    // The backend chose the suggestions: they are shown as they came, none filtered out.
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_completer->setWidget(this);
    QAbstractItemView *popup = m_completer->popup();
    popup->setObjectName(QStringLiteral("suggestionPopup"));
    popup->setItemDelegate(new HighlightDelegate(this, popup));
    new PopupFollower(this, popup, 200);
    // The completer tells the row first, then the text.
    connect(m_completer, qOverload<const QModelIndex &>(&QCompleter::activated), this,
            [this](const QModelIndex &index) {
                const auto *proxy = qobject_cast<const QAbstractProxyModel *>(index.model());
                m_chosenRow = proxy ? proxy->mapToSource(index).row() : index.row();
            });
    connect(m_completer, qOverload<const QString &>(&QCompleter::activated), this, [this](const QString &text) {
        // A choice ends the search: suggestions still on their way for an earlier text are not shown over it.
        ++m_generation;
        m_reads.abortAll();
        m_completer->popup()->hide();
        setText(text);
        posDebug(lcSuggestions).noquote() << "selected option is " + text;
        const int row = std::exchange(m_chosenRow, -1);
        emit chosen(text);
        emit chosenAt(row >= 0 ? row : int(m_model->stringList().indexOf(text)), text);
    });
    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) {
        const quint64 generation = ++m_generation;
        if (text.isEmpty()) {
            m_reads.abortAll();
            m_model->setStringList({});
            m_completer->popup()->hide();
            return;
        }
        ask(text, generation);
    });
}

QStringList SuggestionField::suggestions() const
{
    return m_model->stringList();
}

bool SuggestionField::isPopupVisible() const
{
    return m_completer->popup()->isVisible();
}

QList<QPair<QString, bool>> SuggestionField::highlightParts(const QString &suggestion, const QString &typed)
{
    QList<QPair<QString, bool>> parts;
    if (typed.isEmpty()) {
        parts.append({suggestion, false});
        return parts;
    }
    qsizetype from = 0;
    while (from < suggestion.size()) {
        const qsizetype found = suggestion.indexOf(typed, from, Qt::CaseInsensitive);
        if (found < 0) {
            parts.append({suggestion.mid(from), false});
            break;
        }
        if (found > from)
            parts.append({suggestion.mid(from, found - from), false});
        parts.append({suggestion.mid(found, typed.size()), true});
        from = found + typed.size();
    }
    return parts;
}

QCoro::Task<void> SuggestionField::ask(QString text, quint64 generation)
{
    QPointer<SuggestionField> self(this);
    QStringList found;
    try {
        // Named before it is awaited; the reads it starts are let go when a newer text asks.
        QCoro::Task<QStringList> asked = [&] {
            const api::AbortScope scope(m_reads.next());
            return m_suggest(text);
        }();
        found = co_await std::move(asked);
    } catch (const api::ApiRequestAborted &) {
        // A newer text (or a choice) took its place: nothing of this one is shown.
        co_return;
    } catch (const std::exception &error) {
        posDebug(lcSuggestions).noquote() << "Suggestions failed:" << error.what();
        found = {text};
    }
    // Only the newest text's answer is shown.
    if (!self || generation != m_generation)
        co_return;
    m_model->setStringList(found);
    if (found.isEmpty()) {
        m_completer->popup()->hide();
        co_return;
    }
    QRect below = rect();
    below.setHeight(height());
    m_completer->complete(below);
}

QStringList nameSuggestions(const QString &typed, const ApiResponse &reply)
{
    QStringList suggestions{typed};
    if (!reply.isSuccess() || !reply.data.get().is_array())
        return suggestions;
    for (const Json &entry : reply.data.get()) {
        if (!entry.is_object() || !entry.contains("name"))
            continue;
        const Json &value = entry.at("name");
        const QString name =
            value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString::fromStdString(value.dump());
        // The typed text is offered once, first.
        if (name.toLower() != typed.toLower())
            suggestions.append(name);
    }
    return suggestions;
}

} // namespace pos
