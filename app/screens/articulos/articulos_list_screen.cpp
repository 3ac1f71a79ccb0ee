/*
 * Configures the shared list page for articles and adds three catalogue operations to its menu: a
 * bulk price change, a CSV export and a CSV import. The constructor gives the base its texts and
 * then connects the providers, the page a card opens and the permission to create. Each operation
 * takes the repository from the current container before its first wait and then runs as a
 * coroutine. The two that change articles invalidate articulosListProvider through their own
 * pointer to the container, so the list is refreshed even if this page has gone.
 */
#include "screens/articulos/articulos_list_screen.h"

#include "core/app_sections.h"
#include "core/async.h"
#include "core/navigation/app_navigator.h"
#include "core/platform/app_services.h"
#include "core/state/releer.h"
#include "core/widgets/accion_guardar.h"
#include "core/widgets/snack_bar.h"
#include "providers/articulos_providers.h"
#include "screens/articulos/articulo_detail_screen.h"
#include "screens/articulos/articulo_form_screen.h"
#include "screens/articulos/articulos_logging.h"
#include "screens/articulos/permisos.h"
#include "screens/articulos/widgets/actualizar_precios_masivo_dialog.h"
#include "screens/articulos/widgets/articulo_filas.h"
#include "screens/articulos/widgets/no_encontrados_dialog.h"


namespace {

// Export and import put their own prefix before this text, so no further argument is given here.
QString textoDe(const std::exception_ptr &fallo)
{
    return AccionGuardar::textoDeError(fallo, {});
}

} // namespace

ArticulosListScreen::ArticulosListScreen(QWidget *parent)
    : PantallaLista({.titulo = QStringLiteral("Artículos"),
                     .seccion = AppSection::articulos,
                     .nombre = QStringLiteral("ArticulosListScreen"),
                     .textoNuevo = QStringLiteral("Nuevo artículo"),
                     .nombreNuevo = QStringLiteral("nuevoArticulo"),
                     .busqueda = {{.nombre = QStringLiteral("busquedaArticulos"),
                                   .texto = QStringLiteral("Buscar por descripción o código..."),
                                   .limpiar = true}},
                     .textoVacio = QStringLiteral("No se encontraron artículos"),
                     .textoError = QStringLiteral("No pudimos cargar los artículos."),
                     .anchoMaximo = AppScaffold::kAnchoMaximo,
                     .nuevoRedondo = true,
                     .nombreLista = QStringLiteral("listaArticulos"),
                     .menu = {{.nombre = QStringLiteral("menuArticulos")}}},
                    [](const ArticuloModel &a) { return a.id; }, &ArticuloListItem::tarjeta, parent)
{
    agregarAlMenu(QStringLiteral("Actualizar precios masivo"), [this]() { actualizarPreciosMasivo(); });
    // Created after the menu entry that uses it, which works because the entry's handler runs only
    // when chosen. It gets no busy callback and no buttons to block.
    accionPrecios_ = new AccionGuardar(this, AccionGuardar::Ocupado(), {});
    // A refusal and a missing reply are handled apart. Without a reply the prices may or may not
    // have changed, so the list is read again and the message asks to check it before a retry,
    // which could apply a percentage or amount twice.
    accionPrecios_->fallo(QStringLiteral("No se pudo actualizar: "))
            .sinRespuesta(state::releer(articulosListProvider),
                          QStringLiteral("No hubo respuesta: no sabemos si se actualizaron los precios. "
                                         "Revisalos antes de reintentar."));
    agregarAlMenu(QStringLiteral("Exportar a CSV"), [this]() { exportar(); });
    agregarAlMenu(QStringLiteral("Importar desde CSV"), [this]() { importar(); });
    buscarEn(articuloFiltersProvider);
    mostrar(articulosListProvider);
    // Only the id is passed on, not the article from the list, so the detail page does not depend
    // on how old the list's data is.
    abrirCon([](const ArticuloModel &a) { return new ArticuloDetailScreen(a.id); });
    nuevoAbre([]() { return new ArticuloFormScreen(std::nullopt); });
    // The container is looked up each time the check runs, so the answer follows the current
    // session instead of the one present when the page was built.
    nuevoSegun(authControllerProvider, []() { return puedeModificarArticulos(state::Container::current()); });
}

ArticulosListScreen::~ArticulosListScreen() = default;

void ArticulosListScreen::nuevo()
{
    if (AppNavigator *nav = AppNavigator::of(this))
        nav->push(new ArticuloFormScreen(std::nullopt));
}

void ArticulosListScreen::exportar()
{
    state::Container *c = state::Container::current();
    if (!c)
        return;
    const auto repo = c->read(articulosRepositoryProvider);
    // The repository is captured by value, so the download does not need the screen; self is there
    // only for the dialog and the messages.
    launch(this, [self = QPointer(this), repo]() -> QCoro::Task<> {
        std::optional<QString> ruta;
        std::exception_ptr fallo;
        try {
            const QByteArray bytes = co_await repo->exportar();
            // Checked before the file dialog opens, so that it does not appear over another page
            // once the download ends. The downloaded bytes are then dropped.
            if (!self || !AppNavigator::muestra(self))
                co_return;
            const QStringList extensiones {QStringLiteral("csv")};
            QCoro::Task<std::optional<QString>> guardar = appservices::fileSelector().saveFile(
                    QStringLiteral("Guardar catálogo"), QStringLiteral("articulos.csv"), extensiones, bytes);
            ruta = co_await std::move(guardar);
        } catch (...) {
            fallo = std::current_exception();
        }
        // A second check is needed because the file dialog is another wait during which the page
        // can go.
        if (!self || !AppNavigator::muestra(self))
            co_return;
        // There are three outcomes: a failure of the download or of the file step, a saved path,
        // or neither. The last means that the dialog was cancelled, and it shows no message.
        if (fallo)
            SnackBar::showMessage(self, QStringLiteral("No se pudo exportar: ") + textoDe(fallo));
        else if (ruta)
            SnackBar::showMessage(self, QStringLiteral("Guardado en ") + *ruta);
    });
}

void ArticulosListScreen::importar()
{
    state::Container *c = state::Container::current();
    if (!c)
        return;
    const auto repo = c->read(articulosRepositoryProvider);
    // Held apart from self because the import can end after the page has been closed, and the list
    // still has to be refreshed then.
    QPointer<state::Container> contenedor(c);
    launch(this, [self = QPointer(this), repo, contenedor]() -> QCoro::Task<> {
        const QStringList extensiones {QStringLiteral("csv")};
        QCoro::Task<std::optional<appservices::PickedFile>> elegir
                = appservices::fileSelector().openFile(QStringLiteral("Importar desde CSV"), extensiones);
        const std::optional<appservices::PickedFile> archivo = co_await std::move(elegir);
        // A cancelled dialog and an empty file both end here without a message, before anything is
        // sent.
        if (!archivo || archivo->bytes.isEmpty())
            co_return;
        std::optional<ImportacionArticulos> r;
        std::exception_ptr fallo;
        try {
            r = co_await repo->importar(archivo->bytes, archivo->name);
        } catch (...) {
            fallo = std::current_exception();
        }
        // Comes before the page check on purpose: the articles have changed whether or not anyone
        // is still looking at this page. After a failure r is empty and the list is left alone.
        if (r && contenedor)
            contenedor->invalidate(articulosListProvider);
        if (!self || !AppNavigator::muestra(self))
            co_return;
        if (fallo) {
            SnackBar::showMessage(self, QStringLiteral("No se pudo importar: ") + textoDe(fallo));
        } else if (NoEncontradosDialog::cabeEnElResumen(r->noEncontrados)) {
            SnackBar::showMessage(self, NoEncontradosDialog::resumen(r->actualizados, r->noEncontrados));
        } else {
            // More entries than a message holds: the count, the first few, and the whole list to keep.
            auto *d = new NoEncontradosDialog(r->actualizados, r->noEncontrados, self);
            // The dialog deletes itself when closed, so d must not be used after the wait below.
            d->setAttribute(Qt::WA_DeleteOnClose);
            QCoro::Task<int> abierto = abrirDialogo(d);
            co_await std::move(abierto);
        }
    });
}

void ArticulosListScreen::actualizarPreciosMasivo()
{
    state::Container *c = state::Container::current();
    if (!c)
        return;
    const auto repo = c->read(articulosRepositoryProvider);
    QPointer<state::Container> contenedor(c);
    QPointer<ArticulosListScreen> self(this);
    // Takes three steps: ask for the change, send it, report the result. The CambioPrecios from
    // the first goes to the second, and the QVariant returned by the second goes to the third.
    accionPrecios_->preguntarYEjecutar<CambioPrecios>(
            [self]() { return ActualizarPreciosMasivoDialog::pedir(self); },
            [repo, contenedor](CambioPrecios cambio) -> QCoro::Task<QVariant> {
                // Stays invalid unless the count is read. The last step relies on that: 12 gives
                // "12 artículos actualizados", an invalid value gives "Precios actualizados"
                // without a number.
                QVariant actualizados;
                try {
                    QCoro::Task<qint64> envio = repo->actualizarPreciosMasivo(
                            cambio.campo, cambio.marca, cambio.rubro, cambio.tipo, cambio.valor);
                    actualizados = co_await std::move(envio);
                } catch (const FormatError &e) {
                    // The service applied the change; only the count could not be read. Applying it
                    // again would change the prices twice.
                    qCWarning(lcUiArticulos) << "Precios actualizados; respuesta ilegible:" << e.what();
                }
                // Reached with or without a readable count. Other exceptions leave earlier; for a
                // missing reply, the sinRespuesta set in the constructor reads the list again.
                if (contenedor)
                    contenedor->invalidate(articulosListProvider);
                co_return actualizados;
            },
            [self](const QVariant &actualizados) {
                SnackBar::showMessage(self,
                                      actualizados.isValid() ? QString::number(actualizados.toLongLong())
                                                      + QStringLiteral(" artículos actualizados")
                                                             : QStringLiteral("Precios actualizados"));
            });
}
