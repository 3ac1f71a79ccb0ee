#include "screens/articulos/articulos_list_screen.h"

#include "core/app_sections.h"
#include "core/async.h"
#include "core/navigation/app_navigator.h"
#include "core/platform/app_services.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/accion_guardar.h"
#include "core/widgets/iconos.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/vista_asincrona.h"
#include "core/widgets/vista_lista.h"
#include "providers/articulos_providers.h"
#include "screens/articulos/articulo_detail_screen.h"
#include "screens/articulos/articulo_form_screen.h"
#include "screens/articulos/articulos_logging.h"
#include "screens/articulos/permisos.h"
#include "screens/articulos/widgets/actualizar_precios_masivo_dialog.h"
#include "screens/articulos/widgets/articulo_filas.h"
#include "screens/articulos/widgets/no_encontrados_dialog.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString textoDe(const std::exception_ptr &fallo)
{
    return AccionGuardar::textoDeError(fallo, {});
}

} // namespace

ArticulosListScreen::ArticulosListScreen(QWidget *parent)
    : AppScaffold(QStringLiteral("Artículos"), new QWidget,
                  {.seccion = AppSection::articulos,
                   .acciones = {[] {
                       auto *b = new QToolButton;
                       b->setObjectName(QStringLiteral("menuArticulos"));
                       b->setProperty("class", QStringLiteral("icon"));
                       b->setToolTip(QStringLiteral("Más acciones"));
                       b->setAccessibleName(QStringLiteral("Más acciones"));
                       b->setIcon(QIcon(iconoPixmap(QStringLiteral("more_vert"), QColor::fromRgba(AppColors::white), 22)));
                       b->setPopupMode(QToolButton::InstantPopup);
                       AppTheme::darRol(b, QStringLiteral("sinFlecha"));
                       return b;
                   }()},
                   .botonFlotante = botonFlotantePrimario({}, QStringLiteral("add"), QStringLiteral("nuevoArticulo"), 24,
                                                          QStringLiteral("Nuevo artículo"))},
                  parent),
      articulos_(new ModeloLista<ArticuloModel>([](const ArticuloModel &a) { return a.id; },
                                                &ArticuloListItem::tarjeta, this))
{
    setObjectName(QStringLiteral("ArticulosListScreen"));
    menu_ = findChild<QToolButton *>(QStringLiteral("menuArticulos"));
    nuevo_ = findChild<QPushButton *>(QStringLiteral("nuevoArticulo"));
    connect(nuevo_, &QPushButton::clicked, this, [this]() { nuevo(); });

    auto *menu = new QMenu(menu_);
    const std::pair<QString, QString> entradas[] = {{QStringLiteral("Actualizar precios masivo"), QStringLiteral("precios")},
                                                    {QStringLiteral("Exportar a CSV"), QStringLiteral("exportar")},
                                                    {QStringLiteral("Importar desde CSV"), QStringLiteral("importar")}};
    for (const auto &[etiqueta, valor] : entradas) {
        QAction *a = menu->addAction(etiqueta);
        a->setData(valor);
        connect(a, &QAction::triggered, this, [this, valor]() {
            if (valor == QLatin1String("precios"))
                actualizarPreciosMasivo();
            else if (valor == QLatin1String("exportar"))
                exportar();
            else
                importar();
        });
    }
    menu_->setMenu(menu);

    state::Container *c = state::Container::current();
    busqueda_ = new QLineEdit;
    busqueda_->setObjectName(QStringLiteral("busquedaArticulos"));
    busqueda_->setPlaceholderText(QStringLiteral("Buscar por descripción o código..."));
    busqueda_->setClearButtonEnabled(true);
    ponerLupa(busqueda_);
    if (c)
        busqueda_->setText(c->read(articuloFiltersProvider).search.value_or(QString()));
    connect(busqueda_, &QLineEdit::textChanged, this, [](const QString &texto) {
        if (state::Container *contenedor = state::Container::current()) {
            const ArticuloFilters nuevo = contenedor->read(articuloFiltersProvider).copyWith(texto);
            contenedor->set(articuloFiltersProvider, nuevo);
        }
    });

    auto *filas = new ListaTarjetas(DelegadoTarjeta::Estilo::fila);
    filas->setObjectName(QStringLiteral("listaArticulos"));
    filas->setModel(articulos_);
    lista_ = new VistaLista(filas);
    lista_->setTextoVacio(QStringLiteral("No se encontraron artículos"));
    connect(lista_, &VistaLista::activada, this, [this](int fila) {
        if (AppNavigator *nav = AppNavigator::of(this))
            nav->push(new ArticuloDetailScreen(articulos_->fila(fila).id));
    });

    // The search stays above the list and usable while a new search loads or fails.
    auto *cabecera = new QWidget;
    auto *fila = new QVBoxLayout(cabecera);
    fila->setContentsMargins(0, 0, 0, 8);
    fila->addWidget(busqueda_);
    vista_ = new VistaAsincrona(lista_, QStringLiteral("No pudimos cargar los artículos."));
    vista_->setCabecera(cabecera);
    vista_->mostrar(articulosListProvider,
                    [this](const PaginatedResponse<ArticuloModel> &p) { articulos_->setFilas(p.data); });
    vista_->refrescarDesde(this);

    auto *col = new QVBoxLayout(cuerpo());
    col->setContentsMargins(16, 16, 16, 0);
    col->addWidget(vista_, 1);

    mostrarPermisos();
    if (c)
        sesion_ = state::watch(this, *c, authControllerProvider, [this](const auto &) { mostrarPermisos(); });
}

ArticulosListScreen::~ArticulosListScreen() = default;

void ArticulosListScreen::mostrarPermisos()
{
    const bool puede = puedeModificarArticulos(state::Container::current());
    menu_->setVisible(puede);
    nuevo_->setVisible(puede);
}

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
    launch(this, [self = QPointer(this), repo]() -> QCoro::Task<> {
        std::optional<QString> ruta;
        std::exception_ptr fallo;
        try {
            const QByteArray bytes = co_await repo->exportar();
            if (!self || !AppNavigator::muestra(self))
                co_return;
            const QStringList extensiones {QStringLiteral("csv")};
            QCoro::Task<std::optional<QString>> guardar = appservices::fileSelector().saveFile(
                    QStringLiteral("Guardar catálogo"), QStringLiteral("articulos.csv"), extensiones, bytes);
            ruta = co_await std::move(guardar);
        } catch (...) {
            fallo = std::current_exception();
        }
        if (!self || !AppNavigator::muestra(self))
            co_return;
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
    QPointer<state::Container> contenedor(c);
    launch(this, [self = QPointer(this), repo, contenedor]() -> QCoro::Task<> {
        const QStringList extensiones {QStringLiteral("csv")};
        QCoro::Task<std::optional<appservices::PickedFile>> elegir
                = appservices::fileSelector().openFile(QStringLiteral("Importar desde CSV"), extensiones);
        const std::optional<appservices::PickedFile> archivo = co_await std::move(elegir);
        if (!archivo || archivo->bytes.isEmpty())
            co_return;
        std::optional<ImportacionArticulos> r;
        std::exception_ptr fallo;
        try {
            r = co_await repo->importar(archivo->bytes, archivo->name);
        } catch (...) {
            fallo = std::current_exception();
        }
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
    launch(this, [self = QPointer(this), repo, contenedor]() -> QCoro::Task<> {
        if (!self)
            co_return;
        QCoro::Task<std::optional<CambioPrecios>> pedido = ActualizarPreciosMasivoDialog::pedir(self);
        const std::optional<CambioPrecios> cambio = co_await std::move(pedido);
        if (!cambio)
            co_return;
        QString mensaje;
        try {
            const qint64 n = co_await repo->actualizarPreciosMasivo(cambio->campo, cambio->marca, cambio->rubro,
                                                                    cambio->tipo, cambio->valor);
            mensaje = QString::number(n) + QStringLiteral(" artículos actualizados");
        } catch (const FormatError &e) {
            // The service applied the change; only the count could not be read. Applying it again
            // would change the prices twice.
            qCWarning(lcUiArticulos) << "Precios actualizados; respuesta ilegible:" << e.what();
            mensaje = QStringLiteral("Precios actualizados");
        } catch (...) {
            const std::exception_ptr fallo = std::current_exception();
            if (self && AppNavigator::muestra(self))
                SnackBar::showMessage(self, QStringLiteral("No se pudo actualizar: ") + textoDe(fallo));
            co_return;
        }
        if (contenedor)
            contenedor->invalidate(articulosListProvider);
        if (self && AppNavigator::muestra(self))
            SnackBar::showMessage(self, mensaje);
    });
}
