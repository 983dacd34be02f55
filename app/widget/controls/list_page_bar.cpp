/*
 * Builds the whole bar in one call and returns its parts in a plain struct, through which the page
 * reaches them. The parts are children of the bar, so the pointers are good for as long as the bar
 * lives.
 */
#include "widget/controls/list_page_bar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

namespace pos {

ListPageBar makeListPageBar(const QString &barName, const QString &title, const QString &titleName,
                            SuggestionField::Suggest suggest, std::function<void()> typed,
                            std::function<void(const QString &)> chosen, QWidget *parent)
{
    ListPageBar made;
    made.bar = new QFrame(parent);
    made.bar->setObjectName(barName);
    made.bar->setStyleSheet(
        QStringLiteral("#%1 { background: white; border-bottom: 1px solid #E0E0E0; }").arg(barName));
    made.row = new QHBoxLayout(made.bar);
    made.row->setContentsMargins(12, 8, 12, 8);
    made.title = new QLabel(title, made.bar);
    made.title->setObjectName(titleName);
    QFont font = made.title->font();
    // Logical pixels, as the other pages size their text (points drew it larger).
    font.setPixelSize(24);
    made.title->setFont(font);
    made.title->setMinimumWidth(1);
    // Ignored takes the text's own width out of the layout, so a long title is cut instead of
    // widening the page.
    made.title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    made.row->addWidget(made.title, 1);
    made.search = new SuggestionField(std::move(suggest), made.bar);
    made.search->setFixedHeight(40);
    // textEdited fires for the user's edits and not for setText, so text set from code does not
    // call `typed`.
    QObject::connect(made.search, &QLineEdit::textEdited, made.bar, [typed] {
        if (typed)
            typed();
    });
    QObject::connect(made.search, &SuggestionField::chosen, made.bar, [chosen](const QString &text) {
        if (chosen)
            chosen(text);
    });
    made.row->addWidget(made.search);
    return made;
}

} // namespace pos
