#pragma once
// The application's state container. Entries are declared once, at namespace scope in a header under
// providers/, and reached by name; the container makes each on first use.
//
//     inline const auto busquedaResidentesProvider = state::holder<QString>(QString());
//     inline const auto residentesProvider = state::future<QList<ResidenteModel>>(
//         [](state::Ref &ref) -> QCoro::Task<QList<ResidenteModel>> {
//             const QString texto = ref.watch(busquedaResidentesProvider); // rebuilt when it changes
//             const bool egresados = ref.watch(verEgresadosProvider);
//             co_return co_await ref.read(quelvaraRepositoryProvider).residentes(egresados, texto);
//         }).released();
//     inline const auto residenteProvider = state::futureFamily<ResidenteModel, QString>(
//         [](state::Ref &ref, const QString &id) {
//             return ref.read(quelvaraRepositoryProvider).residente(id);
//         }).released();
//
// A screen watches with a handle that lives with it (core/state/watch.h) and acts through the
// container:
//
//     watch_ = state::watch(this, residenteProvider(id_), [this](const AsyncValue<ResidenteModel> &v) {
//         v.when([&](const ResidenteModel &r) { mostrar(r); },
//                [&](const QString &error) { mostrarError(error); },
//                [&]() { mostrarCargando(); });
//     });
//     container.set(busquedaResidentesProvider, texto);
//     container.invalidate(residenteProvider(id_));   // after a change: reads again, keeps showing meanwhile
//     const auto r = co_await container.refresh(residenteProvider(id_));
//
// A feature's changes go through a controller: a class with methods that reads and sets entries,
// reached through its own entry (core/state/controller.h). It keeps nothing in its members: what it
// holds lives in entries that screens watch. A cart, say:
//
//     inline const auto carritoProvider = state::holder<QList<ItemCarrito>>({}).sessionScoped();
//
//     class CarritoController : public state::Controller
//     {
//     public:
//         using state::Controller::Controller;
//         void agregar(const ItemCarrito &item)
//         {
//             update(carritoProvider, [&](QList<ItemCarrito> items) { return items << item; });
//         }
//         void quitar(int fila)
//         {
//             update(carritoProvider, [&](QList<ItemCarrito> items) {
//                 items.removeAt(fila);
//                 return items;
//             });
//         }
//         qint64 totalCentavos() const   // read() gives a copy, safe across a co_await
//         {
//             qint64 total = 0;
//             for (const ItemCarrito &i : read(carritoProvider))
//                 total += i.subtotalCentavos;
//             return total;
//         }
//     };
//
//     inline const auto carritoControllerProvider = state::controller<CarritoController>(
//             [](state::Ref &, state::Container &c) { return std::make_shared<CarritoController>(c); });
//
//     container.read(carritoControllerProvider)->agregar(item);
//
// A controller that awaits keeps itself alive with a shared_ptr copy (or a QPointer when it is a
// QObject) and checks attached() before trusting what it reads after a co_await. Several changes
// that belong together go in batch([&] { ... }): listeners hear once, after the last.
//
// A business's data never outlives its session: an entry that holds it is declared .sessionScoped()
// and is dropped when the signed-in user or business changes (state::sessionIdentity, which the
// session's controller sets; core/state/container.h says how). What belongs to the person at the
// machine rather than to the business (a search text, a chosen day) is not session-scoped.
//
// Kinds of entry:
//  - state::holder<T>(initial or factory): a kept value set with container.set()/update().
//  - state::future<T>(fn): an AsyncValue<T> read by `QCoro::Task<T> fn(state::Ref &)`.
//  - state::futureFamily<T, Key>(fn): one future entry per key, `fn(state::Ref &, const Key &)`.
//  - state::computed<T>(fn): a synchronous value `T fn(state::Ref &)` derived from other entries.
//  - state::controller<C>(make): the one controller C of the container (see above).
//  - .released(): disposed when the last watcher goes (on the next turn of the event loop), made and
//    read again when watched anew; otherwise an entry is kept for the container's life.
//  - .sessionScoped(): dropped when the session identity changes (see above).
//
// Rules:
//  - Asynchronous reads: the entry is loading (keeping its previous value or error) until the
//    newest read ends; a superseded read's result (after an invalidation or a change of what it
//    watches) is dropped. A failure that is not a programming error is retried after 200 ms, each
//    further wait doubled up to 6.4 s, at most 10 retries, the entry staying loading; FormatError,
//    the service's refusals (4xx but 401, 408, 429) and programming errors are final at once (see
//    state::retryDelay()).
//  - Changes settle before anyone hears of them: when the outermost change ends, the dependent
//    entries rebuild, then each listener is told the current value once.
//  - Everything runs on the UI thread. Nothing throws into the event loop: computations' failures
//    become error values, listeners' exceptions are logged.
//  - A computation may outlive its entry or the container: it keeps its Ref, whose calls then throw
//    Disposed, and its result is dropped.
//  - Tests build their own container with overrides:
//        state::Container container({state::override(residentesProvider, lista),
//                                    state::override(busquedaResidentesProvider, QStringLiteral("ana"))});

#include "core/state/container.h"
#include "core/state/controller.h"
#include "core/state/watch.h"
