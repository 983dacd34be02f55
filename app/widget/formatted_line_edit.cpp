#include "widget/formatted_line_edit.h"

#include <QLineEdit>

#include <algorithm>

namespace pos {

namespace {

const QString kBindingName = QStringLiteral("pos_text_input_formatters");

TextEditingValue valueOf(const QLineEdit *edit)
{
    if (edit->hasSelectedText())
        return {edit->text(), edit->selectionStart(), edit->selectionEnd()};
    return {edit->text(), edit->cursorPosition(), edit->cursorPosition()};
}

// Child of the line edit: holds the formatters and the value the field last kept.
class FormatterBinding : public QObject
{
public:
    FormatterBinding(QLineEdit *edit, TextInputFormatterList formatters)
        : QObject(edit)
        , m_edit(edit)
        , m_formatters(std::move(formatters))
        , m_kept(valueOf(edit))
    {
        setObjectName(kBindingName);
        connect(edit, &QLineEdit::textEdited, this, [this] { onEdited(); });
        // Text set by code becomes the old value of the next edit. The field's own text is compared, not the
        // signal's: after an edit Qt reports the text as typed, before the formatters rewrote it.
        connect(edit, &QLineEdit::textChanged, this, [this] {
            if (!m_applying && m_edit->text() != m_kept.text)
                m_kept = valueOf(m_edit);
        });
        // So is the cursor or selection the user moves to; an edit that refuses a key puts it back there.
        connect(edit, &QLineEdit::cursorPositionChanged, this, [this] { keepSelection(); });
        connect(edit, &QLineEdit::selectionChanged, this, [this] { keepSelection(); });
    }

private:
    void keepSelection()
    {
        if (!m_applying && m_edit->text() == m_kept.text)
            m_kept = valueOf(m_edit);
    }

    void onEdited()
    {
        TextEditingValue result = applyFormatters(m_formatters, m_kept, valueOf(m_edit));
        const qsizetype length = result.text.size();
        result.selectionStart = std::clamp<qsizetype>(result.selectionStart, 0, length);
        result.selectionEnd = std::clamp<qsizetype>(result.selectionEnd, 0, length);

        m_applying = true;
        if (m_edit->text() != result.text)
            m_edit->setText(result.text);
        if (result.selectionStart == result.selectionEnd)
            m_edit->setCursorPosition(int(result.selectionEnd));
        else
            m_edit->setSelection(int(result.selectionStart), int(result.selectionEnd - result.selectionStart));
        m_applying = false;
        m_kept = result;
    }

    QLineEdit *m_edit;
    TextInputFormatterList m_formatters;
    TextEditingValue m_kept;
    bool m_applying = false;
};

} // namespace

void installFormatters(QLineEdit *edit, TextInputFormatterList formatters)
{
    if (!edit)
        return;
    delete edit->findChild<QObject *>(kBindingName, Qt::FindDirectChildrenOnly);
    new FormatterBinding(edit, std::move(formatters));
}

void installFormatter(QLineEdit *edit, std::shared_ptr<TextInputFormatter> formatter)
{
    installFormatters(edit, {std::move(formatter)});
}

} // namespace pos
