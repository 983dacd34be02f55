#pragma once

// The top bar of the list pages (products, categories): white, ruled at its foot, the page's title at its left
// taking the width that is left (cut when narrow), then a search field with suggestions, 40 pixels high. The page
// adds its own controls to `row`.

#include "widget/controls/suggestion_field.h"

#include <functional>

class QFrame;
class QHBoxLayout;
class QLabel;

namespace pos {

struct ListPageBar
{
    QFrame *bar = nullptr;
    QHBoxLayout *row = nullptr;
    QLabel *title = nullptr;
    SuggestionField *search = nullptr;
};

// `typed` runs on each edit of the search text, `chosen` with a chosen suggestion.
ListPageBar makeListPageBar(const QString &barName, const QString &title, const QString &titleName,
                            SuggestionField::Suggest suggest, std::function<void()> typed,
                            std::function<void(const QString &)> chosen, QWidget *parent = nullptr);

} // namespace pos
