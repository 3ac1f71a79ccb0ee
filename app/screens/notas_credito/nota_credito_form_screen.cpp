/*
 * Builds one row per sale line and keeps three pieces of state in step: the chosen units in
 * cantidades_, the returned units in devueltas_, and limitesConocidos_, which says whether the
 * returned units may be used. The watch on the sale's notes sets the last two and lowers the
 * chosen units. The row buttons go through cambiar, and each change ends in actualizar, which
 * redraws every row from that state. guardar takes a snapshot of the choice and hands the request
 * to guardar_, whose busy signal locks the buttons through ocupada_. Invalidating the notes makes
 * the watch compute the limits anew.
 */
#include "screens/notas_credito/nota_credito_form_screen.h"

#include "core/errors.h"
#include "core/network/validation_errors.h"
#include "core/state/async_value.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/accion_guardar.h"
#include "core/widgets/campos.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/desplazable.h"
#include "core/widgets/iconos.h"
#include "core/widgets/piezas.h"
#include "core/widgets/primary_button.h"
#include "core/widgets/snack_bar.h"
#include "providers/notas_credito_providers.h"
#include "providers/ventas_providers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kAnchoPaginaNotaCredito = 720;

const QString kSinRespuesta = QStringLiteral(
        "No sabemos si se generó: revisá las notas de crédito de la venta antes de reintentar.");

QLabel *etiquetaNotaCredito(const QString &texto, const QString &rol = {}, const QString &tono = {})
{
    QLabel *l = operaciones::texto(texto, rol, tono);
    l->setWordWrap(true);
    return l;
}

QPushButton *botonPaso(const QString &icono, const QString &nombre)
{
    auto *b = new QPushButton;
    b->setIcon(QIcon(iconoPixmap(icono, QColor::fromRgba(AppColors::purple), 20)));
    b->setProperty("class", QStringLiteral("outlined"));
    b->setAccessibleName(nombre);
    b->setToolTip(nombre);
    return b;
}

} // namespace

NotaCreditoFormScreen::NotaCreditoFormScreen(const VentaModel &venta, QWidget *parent)
    : AppScaffold(QStringLiteral("Nota de crédito — venta #") + (venta.numero ? QString::number(*venta.numero) : QString()),
                  new QWidget, {}, parent),
      venta_(venta)
{
    setObjectName(QStringLiteral("NotaCreditoFormScreen"));

    auto *contenido = new QWidget;
    auto *col = new QVBoxLayout(contenido);
    col->setContentsMargins(20, 20, 20, 20);
    col->setSpacing(10);
    col->addWidget(etiquetaNotaCredito(QStringLiteral("Elegí cuánto devolver de cada artículo:")));

    // A failed read of the sale's notes: nothing can be sent until they are read.
    avisoError_ = new QFrame;
    avisoError_->setObjectName(QStringLiteral("avisoDevoluciones"));
    AppTheme::darRol(avisoError_, QStringLiteral("banner"), QStringLiteral("error"));
    auto *filaAviso = new QHBoxLayout(avisoError_);
    filaAviso->setContentsMargins(14, 10, 14, 10);
    filaAviso->addWidget(
            etiquetaNotaCredito(QStringLiteral("No pudimos cargar las devoluciones de esta venta.")), 1);
    auto *reintentar = new QPushButton(QStringLiteral("Reintentar"));
    reintentar->setObjectName(QStringLiteral("botonReintentarDevoluciones"));
    reintentar->setProperty("class", QStringLiteral("outlined"));
    // The container is looked up at click time and only the id is captured. The invalidated read
    // comes back through the watch in seguirNotas, which also hides this banner while the read is
    // loading.
    connect(reintentar, &QPushButton::clicked, this, [id = venta_.id]() {
        if (state::Container *c = state::Container::current())
            c->invalidate(notasCreditoPorVentaProvider(id));
    });
    filaAviso->addWidget(reintentar);
    avisoError_->hide();
    col->addWidget(avisoError_);

    // One line per sale line: a sale's lines are few and each has its own two buttons.
    const QList<VentaItemModel> items = venta_.items.value_or(QList<VentaItemModel>());
    for (int i = 0; i < items.size(); ++i) {
        const VentaItemModel &item = items.at(i);
        cantidades_.insert(item.id, 0);
        if (i > 0) {
            auto *linea = new QFrame;
            linea->setFrameShape(QFrame::HLine);
            linea->setProperty("divider", true);
            col->addWidget(linea);
        }
        // Each pass appends exactly one Fila, so i is also the row's index in filas_ and the
        // button handlers can capture it by value. append copies f, so its widget pointers have to
        // be filled in before that call.
        Fila f;
        f.id = item.id;
        f.vendidas = item.cantidad;
        auto *fila = new QWidget;
        fila->setObjectName(QStringLiteral("lineaDevolucion"));
        auto *h = new QHBoxLayout(fila);
        h->setContentsMargins(0, 4, 0, 4);
        h->setSpacing(10);
        auto *textos = new QVBoxLayout;
        textos->setSpacing(2);
        textos->addWidget(etiquetaNotaCredito(item.descripcion, QStringLiteral("negrita")));
        f.detalle = etiquetaNotaCredito(QString(), {}, QStringLiteral("gris"));
        textos->addWidget(f.detalle);
        h->addLayout(textos, 1);
        f.menos = botonPaso(QStringLiteral("remove"), QStringLiteral("Devolver una unidad menos de ") + item.descripcion);
        h->addWidget(f.menos);
        f.cantidad = etiquetaNotaCredito(QStringLiteral("0"), QStringLiteral("destacada"));
        f.cantidad->setAlignment(Qt::AlignCenter);
        f.cantidad->setMinimumWidth(32);
        // Undoes the wrapping that etiquetaNotaCredito turns on, so a long number stays on one
        // line between the two buttons.
        f.cantidad->setWordWrap(false);
        h->addWidget(f.cantidad);
        f.mas = botonPaso(QStringLiteral("add"), QStringLiteral("Devolver una unidad más de ") + item.descripcion);
        h->addWidget(f.mas);
        connect(f.menos, &QPushButton::clicked, this, [this, i]() { cambiar(i, -1); });
        connect(f.mas, &QPushButton::clicked, this, [this, i]() { cambiar(i, +1); });
        filas_.append(f);
        col->addWidget(fila);
    }

    col->addSpacing(8);
    motivo_ = new CampoTexto(QStringLiteral("Motivo de la devolución"));
    motivo_->setObjectName(QStringLiteral("campoMotivoDevolucion"));
    col->addWidget(motivo_);
    col->addSpacing(8);
    generar_ = new PrimaryButton(QStringLiteral("Generar nota de crédito"), [this]() { guardar(); });
    generar_->setObjectName(QStringLiteral("botonGenerarNota"));
    generar_->setMinimumHeight(56);
    QFont grande = generar_->font();
    grande.setPixelSize(17);
    generar_->setFont(grande);
    col->addWidget(generar_);
    col->addStretch(1);

    auto *cuerpoLayout = new QVBoxLayout(cuerpo());
    cuerpoLayout->setContentsMargins(0, 0, 0, 0);
    cuerpoLayout->addWidget(nuevoDesplazable(new ColumnaCentrada(contenido, kAnchoPaginaNotaCredito)));

    // The busy callback uses generar_ and, through actualizar, the rows, so both are built before
    // this. actualizar runs after setBusy so that the button's final enabled state also depends on
    // the limits, not just on the end of the request.
    guardar_ = new AccionGuardar(
            this,
            [this](bool ocupada) {
                ocupada_ = ocupada;
                generar_->setBusy(ocupada);
                actualizar();
            },
            QList<QWidget *> {generar_});
    guardar_->exito(QStringLiteral("Nota de crédito generada"))
            .fallo(QStringLiteral("No se pudo generar: "))
            .sinRespuesta(
                    // Without a reply the note may exist: the limits are read again before another try.
                    [c = QPointer<state::Container>(state::Container::current()), venta = venta_.id]() {
                        if (c)
                            c->invalidate(notasCreditoPorVentaProvider(venta));
                    },
                    kSinRespuesta);

    // Comes after the widgets are built because the watch callback writes to the banner, the rows
    // and the button. The actualizar call below gives the rows their first text even when there is
    // no container to watch.
    seguirNotas();
    actualizar();
}

void NotaCreditoFormScreen::seguirNotas()
{
    state::Container *c = state::Container::current();
    if (!c)
        return;
    watchNotas_ = state::watch(this, *c, notasCreditoPorVentaProvider(venta_.id),
                               [this](const auto &v) {
                                   // Only a finished read sets the limits; meanwhile nothing is added.
                                   limitesConocidos_ = v.hasCurrentValue() && !v.isLoading() && !v.hasError();
                                   if (limitesConocidos_)
                                       devueltas_ = devueltas(v.value());
                                   avisoError_->setVisible(v.hasError() && !v.isLoading());
                                   // Chosen units can only go down here. With 5 sold, 2 returned
                                   // and 4 chosen, 3 are available and the choice becomes 3; a
                                   // choice of 1 stays. devueltas_ must already hold the new read,
                                   // since disponibles uses it.
                                   if (limitesConocidos_) {
                                       for (const Fila &f : std::as_const(filas_))
                                           cantidades_[f.id] = std::min(cantidades_.value(f.id), disponibles(f.id));
                                   }
                                   actualizar();
                               });
}

// Adds up across notes: two notes giving back 1 and 2 units of the same line yield 3. A note
// without items adds nothing, and a line that was never returned has no entry, which value() later
// reads as 0.
QHash<QString, qint64> NotaCreditoFormScreen::devueltas(const QList<NotaCreditoModel> &notas)
{
    QHash<QString, qint64> out;
    for (const NotaCreditoModel &n : notas) {
        for (const NotaCreditoItemModel &i : n.items.value_or(QList<NotaCreditoItemModel>()))
            out[i.ventaItemId] += i.cantidad;
    }
    return out;
}

// devueltas_ keeps its last contents while a new read runs, so it is ignored unless
// limitesConocidos_ is set. The result is never negative, and an id that is not in the sale gives
// 0. As unknown limits yield all the sold units, callers that allow adding must check
// limitesConocidos_ as well.
qint64 NotaCreditoFormScreen::disponibles(const QString &ventaItemId) const
{
    for (const Fila &f : filas_) {
        if (f.id == ventaItemId)
            return std::max<qint64>(0, f.vendidas - (limitesConocidos_ ? devueltas_.value(f.id) : 0));
    }
    return 0;
}

// Walks filas_ instead of cantidades_ because a QHash has no order of its own. Lines at 0 are left
// out, so an empty list means nothing was chosen.
QList<NotaCreditoItemDraft> NotaCreditoFormScreen::lineasElegidas() const
{
    QList<NotaCreditoItemDraft> out;
    for (const Fila &f : filas_) {
        const qint64 n = cantidades_.value(f.id);
        if (n > 0)
            out.append(NotaCreditoItemDraft {f.id, n});
    }
    return out;
}

// Expects a step of +1 or -1: the checks look at the current amount, not at the result, so from 2
// with 3 available a step of +2 would reach 4. Taking units away stays possible while the limits
// are unknown, as it cannot exceed them.
void NotaCreditoFormScreen::cambiar(int linea, int paso)
{
    if (linea < 0 || linea >= filas_.size() || ocupada_)
        return;
    const Fila &f = filas_.at(linea);
    const qint64 actual = cantidades_.value(f.id);
    if (paso > 0 && (!limitesConocidos_ || actual >= disponibles(f.id)))
        return;
    if (paso < 0 && actual <= 0)
        return;
    cantidades_[f.id] = actual + paso;
    actualizar();
}

// Has to run after any change to the chosen units, the limits or ocupada_, since nothing else
// refreshes the rows. With 5 sold and 2 returned, a row reads "Vendidos: 5 · Disponibles: 3" and
// its plus button goes off at 3 chosen.
void NotaCreditoFormScreen::actualizar()
{
    for (const Fila &f : std::as_const(filas_)) {
        const qint64 elegidas = cantidades_.value(f.id);
        const qint64 devueltas = limitesConocidos_ ? devueltas_.value(f.id) : 0;
        QString detalle = QStringLiteral("Vendidos: ") + QString::number(f.vendidas);
        if (devueltas > 0)
            detalle += QStringLiteral(" · Disponibles: ") + QString::number(disponibles(f.id));
        f.detalle->setText(detalle);
        f.cantidad->setText(QString::number(elegidas));
        f.menos->setEnabled(!ocupada_ && elegidas >= 1);
        f.mas->setEnabled(!ocupada_ && limitesConocidos_ && elegidas < disponibles(f.id));
    }
    // Stays enabled with nothing chosen or no reason given, so that guardar can say what is
    // missing.
    generar_->setEnabled(!ocupada_ && limitesConocidos_);
}

void NotaCreditoFormScreen::guardar()
{
    // Repeats the button's conditions because guardar is public and can be called without a click.
    if (ocupada_ || !limitesConocidos_)
        return;
    const QList<NotaCreditoItemDraft> lineas = lineasElegidas();
    if (lineas.isEmpty()) {
        SnackBar::showMessage(this, QStringLiteral("Indicá al menos una cantidad a devolver"));
        return;
    }
    const QString motivo = motivo_->text().trimmed();
    if (motivo.isEmpty()) {
        SnackBar::showMessage(this, QStringLiteral("Contá el motivo de la devolución"));
        return;
    }
    state::Container *c = state::Container::current();
    if (!c)
        return;
    const auto repo = c->read(notasCreditoRepositoryProvider);
    const QString id = venta_.id;
    QPointer<state::Container> contenedor(c);
    // The coroutine works on copies and never touches the page, so later changes to the rows do
    // not alter what is sent. Its captures live in the closure, which must exist for as long as
    // the task runs. The container is held weakly because it may be gone when the reply arrives.
    guardar_->ejecutarYCerrar([repo, id, lineas, motivo, contenedor]() -> QCoro::Task<QVariant> {
        auto invalidarNotas = [contenedor, id]() {
            if (contenedor)
                contenedor->invalidate(notasCreditoPorVentaProvider(id));
        };
        // Any other exception leaves the coroutine here, skips both invalidations and reaches
        // guardar_, which reports it.
        try {
            co_await repo->crear(id, lineas, motivo);
        } catch (const FormatError &) {
            // A 2xx reply whose body does not read: the service stored the note.
        }
        invalidarNotas();
        // The sale's detail is invalidated along with its notes, so a screen showing the sale
        // reads it again.
        if (contenedor)
            contenedor->invalidate(ventaDetailProvider(id));
        co_return QVariant(true);
    });
}
