/*
 * Shows a resident's prescriptions in two card lists and runs the changes offered on each card.
 * The provider's list arrives in dibujar, which splits it between two models; TarjetaPrescripcion
 * turns each row into a card and decides its menu entries. A chosen entry goes from menu through
 * elegir to the form, the suspension or the restocking. A successful change ends by invalidating
 * prescripcionesProvider, so the lists are redrawn from fresh data and never edited in place.
 */
#include "screens/residentes/medicacion_residente.h"

#include "core/theme/app_theme.h"
#include "core/async.h"
#include "core/navigation/app_navigator.h"
#include "core/state/releer.h"
#include "core/theme/app_colors.h"
#include "core/widgets/accion_confirmada.h"
#include "core/widgets/accion_guardar.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/flujo.h"
#include "core/widgets/iconos.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/vista_asincrona.h"
#include "core/widgets/vista_lista.h"
#include "providers/quelvara_providers.h"
#include "screens/residentes/prescripcion_form_screen.h"
#include "screens/residentes/widgets/piezas_clinica.h"
#include "screens/comun/pedir_unidades.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor kMoradoMedicacionResidente = QColor::fromRgba(AppColors::purple);
const QColor kGrisMedicacionResidente = QColor::fromRgba(AppColors::muted);

// A plain text label with a role of the theme (none when empty).
QLabel *textoMedicacionResidente(const QString &t, const QString &rol = {}, const QString &tono = {})
{
    auto *l = new QLabel(t);
    // Without this QLabel guesses the format and could read a text that looks like markup as rich
    // text.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    if (!rol.isEmpty() || !tono.isEmpty())
        AppTheme::darRol(l, rol, tono);
    return l;
}

} // namespace

// ---- row ----

DatosTarjeta TarjetaPrescripcion::tarjeta(const PrescripcionModel &p)
{
    QStringList lineasTexto;
    // Dose and route are gathered first so that the separator appears only when both exist: "1
    // comprimido" and "Oral" give "1 comprimido · Oral", while a missing or empty route leaves
    // just "1 comprimido".
    QStringList dosisVia;
    for (const std::optional<QString> &parte : {p.dosis, p.via}) {
        if (parte && !parte->isEmpty())
            dosisVia << *parte;
    }
    if (!dosisVia.isEmpty())
        lineasTexto << dosisVia.join(QStringLiteral(" · "));
    // The information line appears once: here in the subtitle when stock is not short, or further
    // down as the red chip when it is. Both places test alerta, so they have to keep using the
    // same condition.
    if (!alerta(p))
        lineasTexto << lineaInfo(p);
    if (p.indicaciones && !p.indicaciones->isEmpty())
        lineasTexto << *p.indicaciones;
    DatosTarjeta t {.titulo = p.medicamento,
                    .subtitulo = lineasTexto.join(QLatin1Char('\n')),
                    .icono = QStringLiteral("medication"),
                    .colorIcono = p.vigente ? kMoradoMedicacionResidente : kGrisMedicacionResidente,
                    .insigniaIcono = true,
                    .accion = QStringLiteral("more_vert"),
                    .nombreAccion = QStringLiteral("Acciones")};
    for (const QString &h : p.horarios)
        t.chips << ChipTarjeta {h, {}, QStringLiteral("schedule")};
    if (alerta(p))
        t.chips << ChipTarjeta {lineaInfo(p), Tone::Error, QStringLiteral("warning")};
    return t;
}

QString TarjetaPrescripcion::lineaInfo(const PrescripcionModel &p)
{
    // The start date is the one part that is always present; the end date and the stock are added
    // only when the prescription has them.
    QStringList partes {QStringLiteral("Desde ") + fechaCorta(p.desde)};
    if (p.hasta)
        partes << QStringLiteral("hasta ") + fechaCorta(*p.hasta);
    if (p.stockUnidades) {
        QString stock = QStringLiteral("Stock: ") + textoCantidad(*p.stockUnidades) + QStringLiteral(" u.");
        // The days are shown only next to a known stock, and only 1 takes the singular: 1 gives
        // "(1 día)", while 0 and 4 give "(0 días)" and "(4 días)".
        if (p.diasStock)
            stock += QStringLiteral(" (%1 %2)").arg(*p.diasStock).arg(*p.diasStock == 1 ? QStringLiteral("día")
                                                                                      : QStringLiteral("días"));
        partes << stock;
    }
    return partes.join(QStringLiteral(" · "));
}

bool TarjetaPrescripcion::alerta(const PrescripcionModel &p)
{
    // With no days figure there is no warning, so a prescription without tracked stock never turns
    // red. The limit is inclusive: 3 warns, 4 does not.
    return p.diasStock && *p.diasStock <= 3;
}

QStringList TarjetaPrescripcion::entradas(const PrescripcionModel &p)
{
    // Editing is always offered. Restocking needs a stock figure to add to, and suspending needs a
    // prescription that is still current, so one that is already suspended and has no stock offers
    // only "editar".
    QStringList e {QStringLiteral("editar")};
    if (p.stockUnidades)
        e << QStringLiteral("reponer");
    if (p.vigente)
        e << QStringLiteral("suspender");
    return e;
}

void MedicacionResidente::elegir(const PrescripcionModel &p, const QString &entrada)
{
    // These values must match the ones entradas returns; an unknown one falls through and does
    // nothing.
    if (entrada == QLatin1String("editar"))
        formulario(p);
    else if (entrada == QLatin1String("reponer"))
        reponer(p);
    else if (entrada == QLatin1String("suspender"))
        suspender(p);
}

void MedicacionResidente::menu(const PrescripcionModel &p)
{
    // Every value entradas can return needs a name here, since a missing key would give a menu
    // entry with no text.
    static const QHash<QString, QString> nombres {{QStringLiteral("editar"), QStringLiteral("Editar")},
                                                  {QStringLiteral("reponer"), QStringLiteral("Reponer stock")},
                                                  {QStringLiteral("suspender"), QStringLiteral("Suspender")}};
    // popup returns at once, so the menu lives on the heap and deletes itself when it closes.
    auto *opciones = new QMenu(this);
    opciones->setAttribute(Qt::WA_DeleteOnClose);
    for (const QString &e : TarjetaPrescripcion::entradas(p)) {
        QAction *a = opciones->addAction(nombres.value(e));
        a->setData(e);
        // The prescription and the entry are copied into the handler because it runs after this
        // method and its loop have ended, and the row may have been replaced by then.
        connect(a, &QAction::triggered, this, [this, p, e]() { elegir(p, e); });
    }
    opciones->popup(QCursor::pos());
}

QList<PrescripcionModel> MedicacionResidente::mostradas() const
{
    return modeloVigentes_->filas() + modeloOtras_->filas();
}

void MedicacionResidente::suspender(const PrescripcionModel &p)
{
    // The repository, the id and the reread are taken now and copied into the second step, which
    // therefore uses nothing of the tab while the request is in flight. The confirmation needs a
    // parent window, so it gets a guarded pointer instead.
    auto repo = state::Container::current()->read(quelvaraRepositoryProvider);
    const std::function<void()> releer = state::releer(prescripcionesProvider(residenteId_));
    QPointer<QWidget> self(this);
    const QString medicamento = p.medicamento;
    const QString id = p.id;
    confirmarYEjecutar(
            suspension_,
            [self, medicamento]() { return confirmarSuspension(self, medicamento); },
            [repo, id, releer]() -> QCoro::Task<QVariant> {
                // A failed request leaves this coroutine by exception, so the reread below runs
                // only after the service has accepted the suspension.
                co_await repo->suspender(id);
                releer();
                co_return QVariant();
            });
}

void MedicacionResidente::reponer(const PrescripcionModel &p)
{
    auto repo = state::Container::current()->read(quelvaraRepositoryProvider);
    const std::function<void()> releer = state::releer(prescripcionesProvider(residenteId_));
    QPointer<QWidget> self(this);
    const QString medicamento = p.medicamento;
    const QString id = p.id;
    // Works like suspender, except that the first step yields a value: the units typed in the
    // dialog are passed as the double the second step sends.
    reposicion_->preguntarYEjecutar<double>(
            [self, medicamento]() { return pedirUnidades(self, medicamento); },
            [repo, id, releer](double unidades) -> QCoro::Task<QVariant> {
                co_await repo->reponer(id, unidades);
                releer();
                co_return QVariant();
            });
}

// ---- tab ----

MedicacionResidente::MedicacionResidente(const QString &residenteId, bool enResidencia, QWidget *parent)
    : QWidget(parent), residenteId_(residenteId), enResidencia_(enResidencia)
{
    setObjectName(QStringLiteral("MedicacionResidente"));
    auto *pagina = new ColumnaCentrada(900, {.margenes = QMargins(16, 16, 16, 24), .desplazable = true,
                                             .vertical = ColumnaCentrada::Vertical::Arriba});
    QVBoxLayout *columna = pagina->column();
    columna->setSpacing(10);

    auto *cabecera = new QWidget;
    auto *fila = new QHBoxLayout(cabecera);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->addWidget(textoMedicacionResidente(QStringLiteral("Indicaciones vigentes"),
                                             QStringLiteral("tituloSeccion")),
                    1);
    // The flag only decides whether this button exists; the menus on the cards are the same for a
    // resident who has left.
    if (enResidencia_) {
        auto *nueva = new QPushButton(QStringLiteral("Nueva indicación"));
        nueva->setObjectName(QStringLiteral("nuevaIndicacion"));
        nueva->setProperty("class", QStringLiteral("primary"));
        nueva->setIcon(QIcon(iconoPixmap(QStringLiteral("add"), Qt::white, 18)));
        connect(nueva, &QPushButton::clicked, this, [this]() { formulario(std::nullopt); });
        fila->addWidget(nueva);
    }
    columna->addWidget(cabecera);
    sinMedicacion_ = textoMedicacionResidente(QStringLiteral("No tiene medicación indicada."));
    sinMedicacion_->setObjectName(QStringLiteral("sinMedicacion"));
    sinMedicacion_->setProperty("secondary", true);
    columna->addWidget(sinMedicacion_);

    // Builds one list on one model. The handler keeps that model's pointer, so a row index is
    // looked up in the list it came from: index 0 in the second list is the first suspended or
    // scheduled prescription, not the first current one.
    const auto lista = [this](ModeloLista<PrescripcionModel> *modelo) {
        auto *tarjetas = new ListaTarjetas(DelegadoTarjeta::Estilo::tarjeta);
        tarjetas->setAjustada(true);
        tarjetas->setModel(modelo);
        auto *vista = new VistaLista(tarjetas);
        connect(vista, &VistaLista::accion, this, [this, modelo](int i) { menu(modelo->fila(i)); });
        return vista;
    };
    // Both models identify a row by the prescription's id and draw it through the same card
    // function.
    const auto clave = [](const PrescripcionModel &p) { return p.id; };
    modeloVigentes_ = new ModeloLista<PrescripcionModel>(clave, &TarjetaPrescripcion::tarjeta, this);
    modeloOtras_ = new ModeloLista<PrescripcionModel>(clave, &TarjetaPrescripcion::tarjeta, this);
    listaVigentes_ = lista(modeloVigentes_);
    columna->addWidget(listaVigentes_);
    columna->addSpacing(16);
    tituloOtras_ = textoMedicacionResidente(QStringLiteral("Suspendidas o programadas"),
                                            QStringLiteral("tituloSeccion"));
    tituloOtras_->setObjectName(QStringLiteral("tituloSuspendidas"));
    columna->addWidget(tituloOtras_);
    listaOtras_ = lista(modeloOtras_);
    columna->addWidget(listaOtras_);

    // A card's changes; without a reply the list is read again.
    suspension_ = new AccionGuardar(this, AccionGuardar::Ocupado(), {});
    suspension_->fallo(QStringLiteral("No se pudo suspender: "))
            .sinRespuesta(state::releer(prescripcionesProvider(residenteId_)));
    reposicion_ = new AccionGuardar(this, AccionGuardar::Ocupado(), {});
    reposicion_->fallo(QStringLiteral("No se pudo reponer el stock: "))
            .sinRespuesta(state::releer(prescripcionesProvider(residenteId_)));

    vista_ = new VistaAsincrona(pagina, QStringLiteral("No pudimos cargar la medicación."));
    // dibujar uses both models, both lists and the two labels, so all of them must be created
    // before it is handed over as the callback.
    vista_->mostrar(prescripcionesProvider(residenteId_), [this](const QList<PrescripcionModel> &l) { dibujar(l); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(vista_);
}

void MedicacionResidente::dibujar(const QList<PrescripcionModel> &lista)
{
    QList<PrescripcionModel> vigentes;
    QList<PrescripcionModel> otras;
    // The split keeps the incoming order inside each group: A current, B suspended, C current
    // gives A, C above and B below.
    for (const PrescripcionModel &p : lista)
        (p.vigente ? vigentes : otras) << p;
    modeloVigentes_->setFilas(vigentes);
    modeloOtras_->setFilas(otras);
    // The message depends on the current prescriptions alone, so it also appears when there are
    // only suspended or scheduled ones. The second heading goes away together with its list.
    sinMedicacion_->setVisible(vigentes.isEmpty());
    listaVigentes_->setVisible(!vigentes.isEmpty());
    tituloOtras_->setVisible(!otras.isEmpty());
    listaOtras_->setVisible(!otras.isEmpty());
}

void MedicacionResidente::formulario(std::optional<PrescripcionModel> p)
{
    // The navigator is checked before the form is created, because a form that is never pushed
    // would have no owner to delete it.
    AppNavigator *nav = AppNavigator::of(this);
    if (!nav)
        return;
    auto *form = new PrescripcionFormScreen(residenteId_, std::move(p));
    const QString residenteId = residenteId_;
    launch(this, [nav = QPointer<AppNavigator>(nav), form, residenteId]() -> QCoro::Task<> {
        QCoro::Task<QVariant> espera = nav->pushForResult(form);
        const QVariant r = co_await std::move(espera);
        // The form's save finishes with true. Leaving it without a result gives an empty QVariant,
        // which reads as false, and the list is not read again.
        if (r.toBool()) {
            if (state::Container *c = state::Container::current())
                c->invalidate(prescripcionesProvider(residenteId));
        }
    });
}
