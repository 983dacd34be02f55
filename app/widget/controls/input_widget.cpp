/*
 * Builds a form row of a label and a line edit from a set of options, with an icon before the
 * field and a length counter below it when asked for. The constructor does the whole set-up;
 * afterwards updateCounter runs on each change of the text, and callers work with the line edit
 * directly.
 */
#include "widget/controls/input_widget.h"

#include "widget/controls/responsive_helper.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace pos {

namespace {

// The hints guide an on-screen keyboard and do not check the text, so letters can still arrive in
// a number field from a hardware keyboard or by pasting.
Qt::InputMethodHints hintsFor(KeyboardType type)
{
    switch (type) {
    case KeyboardType::text:
        return Qt::ImhNone;
    case KeyboardType::number:
        return Qt::ImhFormattedNumbersOnly;
    case KeyboardType::phone:
        return Qt::ImhDialableCharactersOnly;
    case KeyboardType::email:
        return Qt::ImhEmailCharactersOnly;
    case KeyboardType::url:
        return Qt::ImhUrlCharactersOnly;
    }
    // Reached for a value outside the enumeration; the switch has no default, so a compiler can
    // warn when a new type is not handled.
    return Qt::ImhNone;
}

} // namespace

InputWidget::InputWidget(QString labelText, InputWidgetOptions options, QWidget *parent)
    : QWidget(parent)
    , m_maxLength(options.maxLength)
{
    setObjectName(QStringLiteral("inputWidget"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);

    m_label = new QLabel(labelText, this);
    m_label->setObjectName(QStringLiteral("inputLabel"));
    m_label->setWordWrap(true);
    // Stretch 3 here and 7 for the column below: a row of 404 pixels, less the gap of 4, gives 120
    // and 280 if both fit.
    row->addWidget(m_label, 3);

    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    auto *fieldRow = new QHBoxLayout;
    fieldRow->setSpacing(4);
    if (options.leadingIcon) {
        options.leadingIcon->setParent(this);
        fieldRow->addWidget(options.leadingIcon, 0, Qt::AlignVCenter);
    }
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("inputField"));
    m_field->setMinimumHeight(36);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #9e9e9e; border-radius: %1px; "
                                          "padding: 0 8px; } QLineEdit:disabled { color: #9e9e9e; }")
                               .arg(RoundedCorner::elevatedButton()));
    m_field->setInputMethodHints(hintsFor(options.keyboardType));
    if (options.hideText)
        m_field->setEchoMode(QLineEdit::Password);
    // A negative maximum is treated as 0, which lets no text in.
    if (options.maxLength)
        m_field->setMaxLength(std::max(0, *options.maxLength));
    m_field->setEnabled(options.enabled.value_or(true));
    fieldRow->addWidget(m_field, 1);
    column->addLayout(fieldRow);

    if (options.maxLength) {
        m_counter = new QLabel(this);
        m_counter->setObjectName(QStringLiteral("inputCounter"));
        m_counter->setAlignment(Qt::AlignRight);
        m_counter->setStyleSheet(QStringLiteral("color: #757575;"));
        column->addWidget(m_counter);
        // textChanged also fires when the caller sets the text in code, unlike textEdited, so the
        // counter stays right then too.
        connect(m_field, &QLineEdit::textChanged, this, &InputWidget::updateCounter);
        // The signal has not fired yet; this call gives the counter its first text, such as
        // "0/99".
        updateCounter();
    }
    row->addLayout(column, 7);
}

void InputWidget::updateCounter()
{
    // The size counts UTF-16 units, so an emoji outside the basic plane adds 2.
    if (m_counter && m_maxLength)
        m_counter->setText(QStringLiteral("%1/%2").arg(m_field->text().size()).arg(*m_maxLength));
}

} // namespace pos
