#pragma once

// The factory signatures that pages of several modules share.

#include "route/page_registry.h"

#include <functional>

class QString;
class QWidget;

namespace pos {

class StoreModel;

// A page about one store, made into `parent`.
using StorePageFactory = std::function<QWidget *(const StoreModel &store, QWidget *parent)>;
// A page about one store that starts from a text (a create page's first name).
using NamedStorePageFactory = std::function<QWidget *(const StoreModel &store, const QString &text, QWidget *parent)>;

} // namespace pos
