#pragma once

// A labelled text field in one row: the label takes 3 parts of the width, a gap of 4, the field 7 parts. With a
// maximum length input stops there and a counter shows under the field.

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;

namespace pos {

enum class KeyboardType { text, number, phone, email, url };

struct InputWidgetOptions
{
    // Callers use 99 for most fields, 999 for addresses and 6 for PINs.
    std::optional<int> maxLength;
    KeyboardType keyboardType = KeyboardType::text;
    // Shown before the field (a percent sign, TextFieldPricePrefix); the input widget takes ownership.
    QWidget *leadingIcon = nullptr;
    // Passwords and PINs.
    bool hideText = false;
    // Enabled when not given.
    std::optional<bool> enabled;
};

class InputWidget : public QWidget
{
    Q_OBJECT
public:
    InputWidget(QString label, InputWidgetOptions options = {}, QWidget *parent = nullptr);

    // The text field: the caller reads and sets its text through it.
    QLineEdit *field() const { return m_field; }
    QLabel *label() const { return m_label; }
    // Null without a maximum length.
    QLabel *counter() const { return m_counter; }

private:
    void updateCounter();

    QLabel *m_label;
    QLineEdit *m_field;
    QLabel *m_counter = nullptr;
    std::optional<int> m_maxLength;
};

} // namespace pos
