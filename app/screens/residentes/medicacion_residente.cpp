#include "screens/residentes/medicacion_residente.h"

#include "core/theme/app_theme.h"
#include "core/async.h"
#include "core/navigation/app_navigator.h"
#include "core/network/validation_errors.h"
#include "core/theme/app_colors.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/flujo.h"
#include "core/widgets/iconos.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/vista_asincrona.h"
#include "providers/quelvara_providers.h"
#include "screens/residentes/prescripcion_form_screen.h"
#include "screens/residentes/widgets/piezas_clinica.h"
#include "screens/residentes/widgets/pedir_unidades.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor kMorado = QColor::fromRgba(AppColors::purple);
const QColor kGris = QColor::fromRgba(AppColors::muted);

// A plain text label with a role of the theme (none when empty).
QLabel *texto(const QString &t, const QString &rol = {}, const QString &tono = {})
{
    auto *l = new QLabel(t);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    if (!rol.isEmpty() || !tono.isEmpty())
        AppTheme::darRol(l, rol, tono);
    return l;
}

} // namespace

// ---- card ----

TarjetaPrescripcion::TarjetaPrescripcion(const PrescripcionModel &p, const QString &residenteId,
                                         std::function<void()> editar, QWidget *parent)
    : QFrame(parent), p_(p), residenteId_(residenteId), editar_(std::move(editar))
{
    setObjectName(QStringLiteral("tarjetaPrescripcion"));
    setProperty("card", true);
    auto *fila = new QHBoxLayout(this);
    fila->setContentsMargins(14, 12, 8, 12);
    fila->setSpacing(12);

    const QColor tono = p.vigente ? kMorado : kGris;
    auto *avatar = new QLabel;
    avatar->setFixedSize(40, 40);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setPixmap(iconoPixmap(QStringLiteral("medication"), tono, 22, devicePixelRatioF()));
    avatar->setProperty("redonda", true);
    AppTheme::darRol(avatar, QStringLiteral("insignia"), p.vigente ? QStringLiteral("marca") : QString());
    fila->addWidget(avatar, 0, Qt::AlignTop);

    auto *col = new QVBoxLayout;
    col->setSpacing(4);
    auto *nombre = texto(p.medicamento, QStringLiteral("tituloSeccion"));
    nombre->setObjectName(QStringLiteral("medicamento"));
    col->addWidget(nombre);
    QStringList dosisVia;
    for (const std::optional<QString> &parte : {p.dosis, p.via}) {
        if (parte && !parte->isEmpty())
            dosisVia << *parte;
    }
    if (!dosisVia.isEmpty()) {
        auto *l = texto(dosisVia.join(QStringLiteral(" · ")));
        l->setProperty("secondary", true);
        col->addWidget(l);
    }
    if (!p.horarios.isEmpty()) {
        auto *chips = new QWidget;
        auto *flujo = new Flujo(6, chips);
        for (const QString &h : p.horarios)
            flujo->addWidget(chipClinico(QStringLiteral("schedule"), h, {}));
        col->addWidget(chips);
    }
    auto *info = texto(lineaInfo(p));
    info->setObjectName(QStringLiteral("infoPrescripcion"));
    if (alerta(p))
        AppTheme::darRol(info, QStringLiteral("negrita"), QStringLiteral("error"));
    else
        info->setProperty("secondary", true);
    col->addWidget(info);
    if (p.indicaciones && !p.indicaciones->isEmpty()) {
        auto *l = texto(*p.indicaciones, QStringLiteral("nota"));
        l->setObjectName(QStringLiteral("indicaciones"));
        col->addWidget(l);
    }
    fila->addLayout(col, 1);

    auto *menu = new QToolButton;
    menu->setObjectName(QStringLiteral("menuPrescripcion"));
    menu->setAutoRaise(true);
    menu->setToolTip(QStringLiteral("Acciones"));
    menu->setIcon(QIcon(iconoPixmap(QStringLiteral("more_vert"), kGris, 22)));
    menu->setPopupMode(QToolButton::InstantPopup);
    AppTheme::darRol(menu, QStringLiteral("sinFlecha"));
    auto *opciones = new QMenu(menu);
    // Built each time it opens, from the prescription as it is now.
    connect(opciones, &QMenu::aboutToShow, this, [this, opciones]() {
        opciones->clear();
        static const QHash<QString, QString> nombres {{QStringLiteral("editar"), QStringLiteral("Editar")},
                                                      {QStringLiteral("reponer"), QStringLiteral("Reponer stock")},
                                                      {QStringLiteral("suspender"), QStringLiteral("Suspender")}};
        for (const QString &e : entradas(p_)) {
            QAction *a = opciones->addAction(nombres.value(e));
            a->setData(e);
            connect(a, &QAction::triggered, this, [this, e]() { elegir(e); });
        }
    });
    menu->setMenu(opciones);
    fila->addWidget(menu, 0, Qt::AlignTop);
}

QString TarjetaPrescripcion::lineaInfo(const PrescripcionModel &p)
{
    QStringList partes {QStringLiteral("Desde ") + fechaCorta(p.desde)};
    if (p.hasta)
        partes << QStringLiteral("hasta ") + fechaCorta(*p.hasta);
    if (p.stockUnidades) {
        QString stock = QStringLiteral("Stock: ") + _n(*p.stockUnidades) + QStringLiteral(" u.");
        if (p.diasStock)
            stock += QStringLiteral(" (%1 %2)").arg(*p.diasStock).arg(*p.diasStock == 1 ? QStringLiteral("día")
                                                                                      : QStringLiteral("días"));
        partes << stock;
    }
    return partes.join(QStringLiteral(" · "));
}

bool TarjetaPrescripcion::alerta(const PrescripcionModel &p)
{
    return p.diasStock && *p.diasStock <= 3;
}

QStringList TarjetaPrescripcion::entradas(const PrescripcionModel &p)
{
    QStringList e {QStringLiteral("editar")};
    if (p.stockUnidades)
        e << QStringLiteral("reponer");
    if (p.vigente)
        e << QStringLiteral("suspender");
    return e;
}

void TarjetaPrescripcion::elegir(const QString &entrada)
{
    if (entrada == QLatin1String("editar")) {
        if (editar_)
            editar_();
    } else if (entrada == QLatin1String("reponer")) {
        _reponer();
    } else if (entrada == QLatin1String("suspender")) {
        _suspender();
    }
}

void TarjetaPrescripcion::releer()
{
    if (state::Container *c = state::Container::current())
        c->invalidate(prescripcionesProvider(residenteId_));
}

namespace {

// Sends a change of a card; on success the list is read again, on failure the page says why.
QCoro::Task<> cambioDeTarjeta(QPointer<TarjetaPrescripcion> self, std::function<QCoro::Task<>()> pedido,
                              QString siFalla, QString residenteId)
{
    try {
        co_await pedido();
    } catch (const RequestError &e) {
        if (self && AppNavigator::muestra(self))
            SnackBar::showMessage(self, siFalla + ValidationErrors::fromRequestError(e).message());
        co_return;
    }
    if (state::Container *c = state::Container::current())
        c->invalidate(prescripcionesProvider(residenteId));
}

} // namespace

void TarjetaPrescripcion::_suspender()
{
    const PrescripcionModel p = p_;
    const QString residenteId = residenteId_;
    QPointer<TarjetaPrescripcion> self(this);
    launch(this, [self, p, residenteId]() -> QCoro::Task<> {
        QCoro::Task<bool> dialogo = confirmarSuspension(self, p.medicamento);
        const bool si = co_await std::move(dialogo);
        if (!si)
            co_return;
        auto repo = state::Container::current()->read(quelvaraRepositoryProvider);
        const QString id = p.id;
        QCoro::Task<> cambio = cambioDeTarjeta(self, [repo, id]() { return repo->suspender(id); },
                                               QStringLiteral("No se pudo suspender: "), residenteId);
        co_await std::move(cambio);
    });
}

void TarjetaPrescripcion::_reponer()
{
    const PrescripcionModel p = p_;
    const QString residenteId = residenteId_;
    QPointer<TarjetaPrescripcion> self(this);
    launch(this, [self, p, residenteId]() -> QCoro::Task<> {
        QCoro::Task<std::optional<double>> dialogo = pedirUnidades(self, p.medicamento);
        const std::optional<double> unidades = co_await std::move(dialogo);
        if (!unidades)
            co_return;
        auto repo = state::Container::current()->read(quelvaraRepositoryProvider);
        const QString id = p.id;
        const double u = *unidades;
        QCoro::Task<> cambio = cambioDeTarjeta(self, [repo, id, u]() { return repo->reponer(id, u); },
                                               QStringLiteral("No se pudo reponer el stock: "), residenteId);
        co_await std::move(cambio);
    });
}

// ---- tab ----

MedicacionResidente::MedicacionResidente(const QString &residenteId, bool enResidencia, QWidget *parent)
    : QWidget(parent), residenteId_(residenteId), enResidencia_(enResidencia)
{
    setObjectName(QStringLiteral("MedicacionResidente"));
    auto *pagina = new ColumnaCentrada(900, {.margenes = QMargins(16, 16, 16, 24), .desplazable = true,
                                             .vertical = ColumnaCentrada::Vertical::Arriba});
    columna_ = pagina->column();
    columna_->setSpacing(10);
    vista_ = new VistaAsincrona(pagina, QStringLiteral("No pudimos cargar la medicación."));
    vista_->mostrar(prescripcionesProvider(residenteId_), [this](const QList<PrescripcionModel> &l) { dibujar(l); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(vista_);
}

void MedicacionResidente::dibujar(const QList<PrescripcionModel> &lista)
{
    while (QLayoutItem *item = columna_->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        else if (QLayout *l = item->layout())
            l->deleteLater();
        delete item;
    }
    QList<PrescripcionModel> vigentes;
    QList<PrescripcionModel> otras;
    for (const PrescripcionModel &p : lista)
        (p.vigente ? vigentes : otras) << p;

    auto *cabecera = new QWidget;
    auto *fila = new QHBoxLayout(cabecera);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->addWidget(texto(QStringLiteral("Indicaciones vigentes"), QStringLiteral("tituloSeccion")), 1);
    if (enResidencia_) {
        auto *nueva = new QPushButton(QStringLiteral("Nueva indicación"));
        nueva->setObjectName(QStringLiteral("nuevaIndicacion"));
        nueva->setProperty("class", QStringLiteral("primary"));
        nueva->setIcon(QIcon(iconoPixmap(QStringLiteral("add"), Qt::white, 18)));
        connect(nueva, &QPushButton::clicked, this, [this]() { _formulario(std::nullopt); });
        fila->addWidget(nueva);
    }
    columna_->addWidget(cabecera);
    if (vigentes.isEmpty()) {
        auto *vacio = texto(QStringLiteral("No tiene medicación indicada."));
        vacio->setObjectName(QStringLiteral("sinMedicacion"));
        vacio->setProperty("secondary", true);
        columna_->addWidget(vacio);
    }
    auto tarjeta = [this](const PrescripcionModel &p) {
        columna_->addWidget(new TarjetaPrescripcion(p, residenteId_, [this, p]() { _formulario(p); }));
    };
    for (const PrescripcionModel &p : vigentes)
        tarjeta(p);
    if (!otras.isEmpty()) {
        columna_->addSpacing(16);
        auto *titulo = texto(QStringLiteral("Suspendidas o programadas"), QStringLiteral("tituloSeccion"));
        titulo->setObjectName(QStringLiteral("tituloSuspendidas"));
        columna_->addWidget(titulo);
        for (const PrescripcionModel &p : otras)
            tarjeta(p);
    }
}

void MedicacionResidente::_formulario(std::optional<PrescripcionModel> p)
{
    AppNavigator *nav = AppNavigator::of(this);
    if (!nav)
        return;
    auto *form = new PrescripcionFormScreen(residenteId_, std::move(p));
    const QString residenteId = residenteId_;
    launch(this, [nav = QPointer<AppNavigator>(nav), form, residenteId]() -> QCoro::Task<> {
        QCoro::Task<QVariant> espera = nav->pushForResult(form);
        const QVariant r = co_await std::move(espera);
        if (r.toBool()) {
            if (state::Container *c = state::Container::current())
                c->invalidate(prescripcionesProvider(residenteId));
        }
    });
}
