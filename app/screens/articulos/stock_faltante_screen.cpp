/*
 * Shows the missing-stock report and saves it as a CSV file. The asynchronous view reads the
 * provider and hands each report to dibujar, which keeps it in informe_ and refills the rows and
 * the summary. exportar writes that kept report, so it works only after a first load, and
 * guardando_ holds it to one save at a time. The save button follows both the view's state and
 * whether the report has rows.
 */
#include "screens/articulos/stock_faltante_screen.h"

#include "core/async.h"
#include "core/navigation/app_navigator.h"
#include "core/platform/app_services.h"
#include "core/theme/app_theme.h"
#include "core/widgets/accion_guardar.h"
#include "core/widgets/boton_icono.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/vista_asincrona.h"
#include "core/widgets/vista_lista.h"
#include "providers/notificaciones_providers.h"
#include "screens/articulos/articulo_detail_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>

StockFaltanteScreen::StockFaltanteScreen(QWidget *parent)
    : AppScaffold(QStringLiteral("Stock faltante"), new QWidget,
                  {.acciones = {[] {
                       auto *b = new BotonIcono(QStringLiteral("download"), Qt::white,
                                                QStringLiteral("Guardar como planilla"), 22);
                       b->setObjectName(QStringLiteral("guardarPlanilla"));
                       return b;
                   }()}},
                  parent),
      faltantes_(new ModeloLista<FaltanteModel>([](const FaltanteModel &f) { return f.id; }, &tarjetaDe, this))
{
    setObjectName(QStringLiteral("StockFaltanteScreen"));
    // The button is created inside the base class's arguments, before this class's members can be
    // assigned, so it is found again by its object name. Renaming one of the two strings would
    // leave guardar_ null.
    guardar_ = findChild<BotonIcono *>(QStringLiteral("guardarPlanilla"));
    // There is nothing to save until a report with rows arrives.
    guardar_->hide();
    connect(guardar_, &QToolButton::clicked, this, [this]() { exportar(); });

    sinStock_ = new QLabel;
    sinStock_->setObjectName(QStringLiteral("resumenSinStock"));
    AppTheme::darRol(sinStock_, QStringLiteral("insignia"), QStringLiteral("error"));
    enMinimo_ = new QLabel;
    enMinimo_->setObjectName(QStringLiteral("resumenEnMinimo"));
    AppTheme::darRol(enMinimo_, QStringLiteral("insignia"), QStringLiteral("aviso"));
    resumen_ = new QWidget;
    auto *fila = new QHBoxLayout(resumen_);
    fila->setContentsMargins(16, 8, 16, 8);
    fila->setSpacing(12);
    fila->addWidget(sinStock_);
    fila->addWidget(enMinimo_);
    fila->addStretch(1);

    auto *filas = new ListaTarjetas(DelegadoTarjeta::Estilo::fila);
    filas->setObjectName(QStringLiteral("listaFaltantes"));
    filas->setModel(faltantes_);
    lista_ = new VistaLista(filas);
    lista_->setVacio(bloqueVacio(QStringLiteral("inventory"), AppTheme::tone(Tone::Success), QStringLiteral("No falta nada"),
                                 QStringLiteral("Para que un producto avise, cargale el stock mínimo en su ficha.")));
    connect(lista_, &VistaLista::activada, this, [this](int fila) {
        if (AppNavigator *nav = AppNavigator::of(this))
            nav->push(new ArticuloDetailScreen(faltantes_->fila(fila).id));
    });

    auto *pagina = new QWidget;
    auto *col = new QVBoxLayout(pagina);
    col->setContentsMargins(0, 8, 0, 0);
    col->setSpacing(0);
    col->addWidget(resumen_);
    col->addWidget(lista_, 1);

    vista_ = new VistaAsincrona(pagina, QStringLiteral("No pudimos cargar el informe."));
    vista_->mostrar(faltantesProvider, [this](const FaltantesModel &m) { dibujar(m); });
    vista_->refrescarDesde(this);
    // informe_ outlives the state that showed it, so holding a report is not enough: in any state
    // other than contenido the button is hidden, even with an earlier report still kept.
    connect(vista_, &VistaAsincrona::estadoCambiado, this, [this](VistaAsincrona::Estado) {
        guardar_->setVisible(vista_->estado() == VistaAsincrona::Estado::contenido && informe_
                             && !informe_->data.isEmpty());
    });

    auto *exterior = new QVBoxLayout(cuerpo());
    exterior->setContentsMargins(0, 0, 0, 0);
    exterior->addWidget(new ColumnaCentrada(vista_, kAnchoMaximo));
}

StockFaltanteScreen::~StockFaltanteScreen() = default;

DatosTarjeta StockFaltanteScreen::tarjetaDe(const FaltanteModel &f)
{
    // Zero and negative stock are treated alike: 3 gives amber and "Quedan 3", while 0 or -2 gives
    // red and "Sin stock". The avatar still prints the real figure.
    const Tone tono = f.stockActual > 0 ? Tone::Warning : Tone::Error;
    QStringList partes;
    if (f.marca)
        partes << *f.marca;
    partes << QStringLiteral("Mínimo ") + QString::number(f.stockMinimo);
    partes << (f.stockActual > 0 ? QStringLiteral("Quedan ") + QString::number(f.stockActual) : QStringLiteral("Sin stock"));
    DatosTarjeta t;
    t.titulo = f.descripcion;
    t.subtitulo = partes.join(QStringLiteral(" · "));
    t.avatar = QString::number(f.stockActual);
    t.colorAvatar = AppTheme::tone(tono);
    // An article in the report with nothing to restock sits exactly at its minimum, so the chip
    // says so instead of "Reponer 0".
    t.chips = {ChipTarjeta {f.faltan != 0 ? QStringLiteral("Reponer ") + QString::number(f.faltan) : QStringLiteral("En el mínimo"),
                            tono}};
    t.chevron = true;
    return t;
}

void StockFaltanteScreen::dibujar(const FaltantesModel &m)
{
    // Kept for exportar and for the visibility check on state changes, so the file matches the
    // rows drawn here.
    informe_ = m;
    faltantes_->setFilas(m.data);
    sinStock_->setText(QStringLiteral("Sin stock: ") + QString::number(m.sinStock));
    // The second figure is every row not counted in sinStock: 12 rows with 5 out of stock show 7.
    // It therefore includes articles below their minimum that still have some units.
    enMinimo_->setText(QStringLiteral("En el mínimo: ") + QString::number(m.data.size() - m.sinStock));
    resumen_->setVisible(!m.data.isEmpty());
    guardar_->setVisible(!m.data.isEmpty());
}

void StockFaltanteScreen::exportar()
{
    if (!informe_ || guardando_)
        return;
    // Set before the task starts, so a second click while the file chooser is open returns at the
    // check above.
    guardando_ = true;
    // The text is built before the wait, so a refresh that replaces informe_ meanwhile does not
    // change what is saved.
    const QByteArray bytes = informe_->aCsv().toUtf8();
    // The screen can be destroyed while the user picks a file; the QPointer then turns null and
    // the bytes stay with the task.
    launch(this, [self = QPointer(this), bytes]() -> QCoro::Task<> {
        std::optional<QString> ruta;
        std::exception_ptr fallo;
        try {
            QCoro::Task<std::optional<QString>> guardar = appservices::fileSelector().saveFile(
                    QStringLiteral("Guardar informe de stock faltante"), QStringLiteral("stock_faltante.csv"),
                    QStringList(), bytes);
            ruta = co_await std::move(guardar);
        } catch (...) {
            // The failure is held rather than reported here, so success and error both go through
            // the same liveness check and flag reset.
            fallo = std::current_exception();
        }
        if (!self)
            co_return;
        // Reset before the next return; otherwise a save that ends while another screen is in
        // front would block later ones.
        self->guardando_ = false;
        if (!AppNavigator::muestra(self))
            co_return;
        // With neither a failure nor a path there is nothing to announce, and the task ends
        // silently.
        if (fallo)
            SnackBar::showMessage(self, QStringLiteral("No se pudo guardar: ") + AccionGuardar::textoDeError(fallo, {}));
        else if (ruta)
            SnackBar::showMessage(self, QStringLiteral("Guardado en ") + *ruta);
    });
}
