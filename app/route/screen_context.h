#pragma once

// The long-lived objects a screen may need, as non-owning pointers, and the registry of the pages modules give to
// each other. The root owns them and fills one context once; each module's routes hand it (or the parts a screen
// takes) to the screens they build. A part the root does not have is null.

#include "route/page_registry.h"

#include <QtGlobal>

#include <functional>
#include <optional>
#include <type_traits>

class QWidget;

namespace QCoro {
template<typename T>
class Task;
} // namespace QCoro

namespace pos {

class AppRouter;
class AuthenticationProvider;
class CartBloc;
class CloudAuth;
class DocumentDatabase;
class DocumentListener;
class MessagingTokenSource;
class QueryListener;
class StaffUnlockTerminalBloc;
class TerminalAuthBloc;
class UserActivityProvider;
struct ImageFile;
struct ImageUploadServices;

// Opens the picture picker over `context`: the chosen file, or nothing when cancelled.
using ImagePicker = std::function<QCoro::Task<std::optional<ImageFile>>(QWidget *context)>;

struct ScreenContext
{
    AuthenticationProvider *session = nullptr;
    UserActivityProvider *activity = nullptr;
    CartBloc *cartBloc = nullptr;
    TerminalAuthBloc *terminalAuthBloc = nullptr;
    StaffUnlockTerminalBloc *staffUnlockTerminalBloc = nullptr;
    AppRouter *router = nullptr;
    // The cloud sign-in.
    CloudAuth *cloudAuth = nullptr;
    // The document database read with the signed-in user's ID token, and what follows its documents.
    DocumentDatabase *database = nullptr;
    DocumentListener *listener = nullptr;
    // Follows the results of queries of `database` (the live lists).
    QueryListener *queryListener = nullptr;
    // The picture upload and the picture picker.
    const ImageUploadServices *upload = nullptr;
    const ImagePicker *pickImage = nullptr;
    // The messaging token sent at sign-in; null: the installed source.
    MessagingTokenSource *messaging = nullptr;
    // The current time in epoch milliseconds, as records and rules read it.
    qint64 (*nowMs)() = nullptr;
    // The pages modules give to each other: each module provides its own in its add<Name>Routes; null: none.
    PageRegistry *pages = nullptr;
};

// The factory of `key` in the context's registry; null when there is no registry or nobody provides it.
template<class F>
const F *findPage(const ScreenContext &context, PageKey<F> key)
{
    return context.pages ? context.pages->find(key) : nullptr;
}

// Gives `factory` as the page of `key` to the context's registry (nothing without one).
template<class F>
void providePage(const ScreenContext &context, PageKey<F> key, std::type_identity_t<F> factory)
{
    if (context.pages)
        context.pages->provide(key, std::move(factory));
}

} // namespace pos
