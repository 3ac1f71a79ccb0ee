/*
 * Shows quotes as a list of cards and leads from it to a quote's detail or to the form for a new
 * one. The free functions turn a model into card data; the constructor hands that conversion, the
 * row's id and the provider to the base list, which drives the page. Creating a quote is a
 * coroutine that waits for the form's result and then pushes the detail for the id it got back.
 */
#include "screens/presupuestos/presupuestos_list_screen.h"

#include "core/app_sections.h"
#include "core/async.h"
#include "core/formato.h"
#include "core/navigation/app_navigator.h"
#include "providers/auth_providers.h"
#include "providers/presupuestos_providers.h"
#include "screens/comun/permisos.h"
#include "screens/presupuestos/presupuesto_detail_screen.h"
#include "screens/presupuestos/presupuesto_form_screen.h"
#include "screens/presupuestos/widgets/estado_presupuesto_chip.h"

#include <QPointer>
#include <QPushButton>

QString PresupuestoListItem::subtitulo(const PresupuestoModel &p)
{
    // The time is made local before the day is taken: at UTC-3, a quote made at 01:00 UTC on the
    // 5th shows the 4th.
    QString texto = p.fechaDeCreacion ? fechaCorta(p.fechaDeCreacion->toLocalTime()) : QStringLiteral("-");
    if (p.clienteNombre)
        texto += QStringLiteral(" · ") + *p.clienteNombre;
    return texto;
}

DatosTarjeta PresupuestoListItem::tarjeta(const PresupuestoModel &p)
{
    // The total is an integer in hundredths, hence the division by 100.0: 123450 reaches pesos()
    // as 1234.5, where an integer division would drop the fraction.
    DatosTarjeta t {.titulo = QStringLiteral("Presupuesto #") + QString::number(p.numero),
                    .subtitulo = subtitulo(p),
                    .textoFinal = pesos(double(p.total) / 100.0),
                    .chevron = true};
    t.chips.append(ChipTarjeta {.texto = p.etiquetaEstado(), .tono = EstadoPresupuestoChip::tonoDe(p)});
    return t;
}

PresupuestosListScreen::PresupuestosListScreen(QWidget *parent)
    : PantallaLista({.titulo = QStringLiteral("Presupuestos"),
                     .seccion = AppSection::presupuestos,
                     .nombre = QStringLiteral("PresupuestosListScreen"),
                     .textoNuevo = QStringLiteral("Nuevo presupuesto"),
                     .nombreNuevo = QStringLiteral("nuevoPresupuesto"),
                     .textoVacio = QStringLiteral("Todavía no hay presupuestos"),
                     .textoError = QStringLiteral("No pudimos cargar los presupuestos."),
                     .anchoMaximo = kAnchoMaximo},
                    [](const PresupuestoModel &p) { return p.id; }, &PresupuestoListItem::tarjeta, parent)
{
    mostrar(presupuestosListProvider);
    abrirCon([](const PresupuestoModel &p) { return new PresupuestoDetailScreen(p.id); });
    connect(botonNuevo(), &QPushButton::clicked, this, &PresupuestosListScreen::nuevoPresupuesto);
    nuevoSegun(authControllerProvider, [] { return operaciones::puede(QStringLiteral("ingresar_ventas")); });
}

PresupuestosListScreen::~PresupuestosListScreen() = default;

void PresupuestosListScreen::nuevoPresupuesto()
{
    AppNavigator *nav = AppNavigator::of(this);
    if (!nav)
        return;
    QPointer<PresupuestosListScreen> self(this);
    launch(this, [self, nav = QPointer<AppNavigator>(nav)]() -> QCoro::Task<> {
        QCoro::Task<QVariant> formulario = nav->pushForResult(new PresupuestoFormScreen());
        const QVariant guardado = co_await std::move(formulario);
        // The list and the navigator can be destroyed while the form is open, so both are held by
        // QPointer and tested after the wait. An invalid result is taken as no saved quote, and
        // nothing is opened.
        if (!self || !nav || !AppNavigator::muestra(self) || !guardado.isValid())
            co_return;
        nav->push(new PresupuestoDetailScreen(guardado.toString()));
    });
}
