/*
 * Builds a letters page and a numbers page of push buttons and turns their clicks into edits of
 * two texts, the search controller's and the visible field's. Character keys go through _append,
 * and the delete and clear keys through _backspace and _clear; these three first give the field
 * the focus, then change both texts and finish in _onSearchChanged. That slot also listens to both
 * holders, so edits made elsewhere update the search-or-clear keys too. Both holders are held by
 * guarded pointers and may be null, in which case their half of an edit is skipped.
 */
#include "widget/kiosk_virtual_keyboard/kiosk_virtual_keyboard.h"

#include "widget/controls/search_text_controller.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace pos {

namespace {

constexpr int kKeyHeight = 48;

// The new row belongs to the page's layout once added, so callers just fill it.
QHBoxLayout *keyRow(QVBoxLayout *view)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    view->addLayout(row);
    return row;
}

} // namespace

KioskVirtualKeyboard::KioskVirtualKeyboard(SearchTextController *searchController, QLineEdit *fieldController,
                                           std::function<void()> onSearch, QWidget *parent)
    : QWidget(parent)
    , m_search(searchController)
    , m_field(fieldController)
    , m_onSearch(std::move(onSearch))
{
    setObjectName(QStringLiteral("kioskVirtualKeyboard"));
    setAttribute(Qt::WA_StyledBackground);
    // The class selector spells the namespace separator as two dashes, as Qt style sheets require.
    // A QWidget subclass paints such a background because of the WA_StyledBackground attribute set
    // above.
    setStyleSheet(QStringLiteral("pos--KioskVirtualKeyboard { background: #e0e0e0; }"
                                 " QPushButton { background: white; color: #212121; border: 1px solid #bdbdbd;"
                                 " border-radius: 6px; font-size: 16px; }"
                                 " QPushButton:pressed { background: #bdbdbd; }"));
    // The keyboard never takes the focus from the field it types into.
    setFocusPolicy(Qt::NoFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    m_views = new QStackedWidget(this);
    // The order of these two calls fixes the page indexes used by the switching keys: 0 for
    // letters, 1 for numbers.
    m_views->addWidget(buildLetters());
    m_views->addWidget(buildNumbers());
    layout->addWidget(m_views);
    connectControllers();
    // The search keys were built without an icon, so this first call gives them one. It has to
    // come after both pages are built, because they fill m_searchKeys.
    _onSearchChanged();
}

KioskVirtualKeyboard::~KioskVirtualKeyboard()
{
    disconnectControllers();
}

void KioskVirtualKeyboard::setControllers(SearchTextController *searchController, QLineEdit *fieldController)
{
    // The same pair again keeps its existing connections. The comparison is with the guarded
    // pointers, so a holder that has been destroyed counts as null here.
    if (searchController == m_search && fieldController == m_field)
        return;
    disconnectControllers();
    m_search = searchController;
    m_field = fieldController;
    connectControllers();
    _onSearchChanged();
}

void KioskVirtualKeyboard::connectControllers()
{
    // The returned handles are stored so that exactly these links can be cut later. Connecting
    // twice without disconnectControllers() in between would run the slot twice for one change.
    if (m_search)
        m_connections.append(
            connect(m_search, &SearchTextController::textChanged, this, &KioskVirtualKeyboard::_onSearchChanged));
    if (m_field)
        m_connections.append(connect(m_field, &QLineEdit::textChanged, this, &KioskVirtualKeyboard::_onSearchChanged));
}

void KioskVirtualKeyboard::disconnectControllers()
{
    // Disconnecting by handle needs no access to the holders, so it also works after one of them
    // has been destroyed.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
}

bool KioskVirtualKeyboard::showsClear() const
{
    // Just the search text decides. Text in the visible field alone, or a null search controller,
    // leaves the last key a search key.
    return m_search && !m_search->text().isEmpty();
}

QString KioskVirtualKeyboard::_labelFor(const QString &letter) const
{
    return m_upperCase ? letter.toUpper() : letter.toLower();
}

// The button starts without a parent and gets one when its row's page takes it in. The ignored
// horizontal policy makes the label's width irrelevant, so the stretch factors given to addWidget
// share out the row: a key with stretch 2 is about twice as wide as one with 1.
QPushButton *KioskVirtualKeyboard::key(const QString &name, const QString &label, const std::function<void()> &action)
{
    auto *button = new QPushButton(label);
    button->setObjectName(name);
    button->setFixedHeight(kKeyHeight);
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    connect(button, &QPushButton::clicked, this, action);
    return button;
}

QPushButton *KioskVirtualKeyboard::searchOrClearKey(const QString &name)
{
    // The choice is made at the click and not when the key is built, so one button serves both
    // purposes on either page.
    QPushButton *button = key(name, QString(), [this] {
        if (showsClear())
            _clear();
        else if (m_onSearch)
            m_onSearch();
    });
    m_searchKeys.append(button);
    return button;
}

QWidget *KioskVirtualKeyboard::buildLetters()
{
    auto *view = new QWidget;
    auto *rows = new QVBoxLayout(view);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    // The action asks _labelFor again at every press, so the typed character follows the caps
    // state of that moment: "q" normally, "Q" while caps is on. The list keeps the plain letter
    // for relabelling.
    const auto letterKey = [this](QHBoxLayout *row, QChar letter) {
        const QString text(letter);
        QPushButton *button =
            key(QStringLiteral("key_") + text, _labelFor(text), [this, text] { _append(_labelFor(text)); });
        m_letterKeys.append({button, text});
        row->addWidget(button, 1);
    };
    QHBoxLayout *row1 = keyRow(rows);
    for (QChar c : QStringLiteral("qwertyuiop"))
        letterKey(row1, c);
    QHBoxLayout *row2 = keyRow(rows);
    // Equal gaps at both ends indent the nine keys of this row against the ten above.
    row2->addSpacing(12);
    for (QChar c : QStringLiteral("asdfghjkl"))
        letterKey(row2, c);
    row2->addSpacing(12);
    QHBoxLayout *row3 = keyRow(rows);
    // Caps is a lock: it stays on across typed letters until this key is pressed again. Labels and
    // highlight are updated here because neither follows m_upperCase by itself.
    QPushButton *caps = key(QStringLiteral("key_caps"), QString(), [this] {
        m_upperCase = !m_upperCase;
        for (const auto &[button, letter] : std::as_const(m_letterKeys))
            button->setText(_labelFor(letter));
        for (QPushButton *capsKey : std::as_const(m_capsKeys))
            capsKey->setStyleSheet(m_upperCase ? QStringLiteral("background: #90caf9;") : QString());
    });
    caps->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    caps->setToolTip(QStringLiteral("Caps lock"));
    m_capsKeys.append(caps);
    row3->addWidget(caps, 2);
    for (QChar c : QStringLiteral("zxcvbnm"))
        letterKey(row3, c);
    QPushButton *back = key(QStringLiteral("key_backspace"), QString(), [this] { _backspace(); });
    back->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    back->setToolTip(QStringLiteral("Backspace"));
    row3->addWidget(back, 2);
    QHBoxLayout *row4 = keyRow(rows);
    row4->addWidget(key(QStringLiteral("key_123"), QStringLiteral("123"),
                        [this] {
                            // The flag and the visible page must change together, since
                            // showNumbers() reports the flag and not the stack's index.
                            m_showNumbers = true;
                            m_views->setCurrentIndex(1);
                        }),
                    2);
    row4->addWidget(key(QStringLiteral("key_comma"), QStringLiteral(","), [this] { _append(QStringLiteral(",")); }), 1);
    row4->addWidget(key(QStringLiteral("key_space"), QStringLiteral("Space"), [this] { _append(QStringLiteral(" ")); }),
                    6);
    row4->addWidget(key(QStringLiteral("key_period"), QStringLiteral("."), [this] { _append(QStringLiteral(".")); }),
                    1);
    row4->addWidget(searchOrClearKey(QStringLiteral("key_searchOrClear")), 2);
    return view;
}

QWidget *KioskVirtualKeyboard::buildNumbers()
{
    auto *view = new QWidget;
    auto *rows = new QVBoxLayout(view);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    const auto charKey = [this](QHBoxLayout *row, const QString &name, const QString &character) {
        row->addWidget(key(name, character, [this, character] { _append(character); }), 1);
    };
    QHBoxLayout *row1 = keyRow(rows);
    for (QChar c : QStringLiteral("1234567890"))
        charKey(row1, QStringLiteral("key_") + c, QString(c));
    QHBoxLayout *row2 = keyRow(rows);
    // The counter runs on through both symbol rows to keep the object names distinct: the ten
    // symbols here become key_sym0 to key_sym9, and the colon in the next symbol row becomes
    // key_sym10.
    int symbol = 0;
    for (QChar c : QStringLiteral("@#$_&-+()/"))
        charKey(row2, QStringLiteral("key_sym%1").arg(symbol++), QString(c));
    const auto letters = [this] {
        m_showNumbers = false;
        m_views->setCurrentIndex(0);
    };
    QHBoxLayout *row3 = keyRow(rows);
    row3->addWidget(key(QStringLiteral("key_abc"), QStringLiteral("ABC"), letters), 2);
    for (QChar c : QStringLiteral(":;'\"!?,"))
        charKey(row3, QStringLiteral("key_sym%1").arg(symbol++), QString(c));
    // The names of keys that also exist on the letters page end in 2, so a lookup by object name
    // can tell the pages apart.
    QPushButton *back = key(QStringLiteral("key_backspace2"), QString(), [this] { _backspace(); });
    back->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    back->setToolTip(QStringLiteral("Backspace"));
    row3->addWidget(back, 2);
    QHBoxLayout *row4 = keyRow(rows);
    row4->addWidget(key(QStringLiteral("key_abc2"), QStringLiteral("ABC"), letters), 2);
    row4->addWidget(key(QStringLiteral("key_comma2"), QStringLiteral(","), [this] { _append(QStringLiteral(",")); }),
                    1);
    row4->addWidget(
        key(QStringLiteral("key_space2"), QStringLiteral("Space"), [this] { _append(QStringLiteral(" ")); }), 6);
    row4->addWidget(key(QStringLiteral("key_period2"), QStringLiteral("."), [this] { _append(QStringLiteral(".")); }),
                    1);
    row4->addWidget(searchOrClearKey(QStringLiteral("key_searchOrClear2")), 2);
    return view;
}

void KioskVirtualKeyboard::_ensureFocus()
{
    if (m_field && !m_field->hasFocus())
        m_field->setFocus(Qt::OtherFocusReason);
}

// Adds to the end of both texts wherever the cursor stood: with "ab" in the field and the cursor
// after "a", the key "c" gives "abc". Each text is extended from its own content, so two texts
// that differ stay different.
void KioskVirtualKeyboard::_append(const QString &character)
{
    _ensureFocus();
    if (m_field) {
        m_field->deselect();
        m_field->setText(m_field->text() + character);
        m_field->setCursorPosition(int(m_field->text().size()));
    }
    if (m_search)
        m_search->setText(m_search->text() + character);
    // The field's change signal may have run this slot while the search text was still the old
    // one. This call settles the icons after both edits.
    _onSearchChanged();
}

void KioskVirtualKeyboard::_backspace()
{
    _ensureFocus();
    // chopped(1) needs at least one character, hence the emptiness test, made separately for each
    // text because their lengths can differ. The last character goes, regardless of cursor or
    // selection.
    if (m_field && !m_field->text().isEmpty()) {
        m_field->setText(m_field->text().chopped(1));
        m_field->setCursorPosition(int(m_field->text().size()));
    }
    if (m_search && !m_search->text().isEmpty())
        m_search->setText(m_search->text().chopped(1));
    _onSearchChanged();
}

// Empties both texts without calling m_onSearch; a listener on the search controller's signal is
// what learns of the change.
void KioskVirtualKeyboard::_clear()
{
    _ensureFocus();
    if (m_field)
        m_field->clear();
    if (m_search)
        m_search->clear();
    _onSearchChanged();
}

// Updates the search-or-clear key of both pages, so the hidden page is already right when it is
// switched to.
void KioskVirtualKeyboard::_onSearchChanged()
{
    const bool clear = showsClear();
    for (QPushButton *button : std::as_const(m_searchKeys)) {
        button->setIcon(
            style()->standardIcon(clear ? QStyle::SP_LineEditClearButton : QStyle::SP_FileDialogContentsView));
        button->setToolTip(clear ? QStringLiteral("Clear") : QStringLiteral("Search"));
    }
}

} // namespace pos
