#include "screens/compras/compras_list_screen.h"

#include "core/app_sections.h"
#include "core/formato.h"
#include "models/venta_model.h"
#include "providers/auth_providers.h"
#include "providers/proveedores_providers.h"
#include "screens/camas/widgets/comunes.h"
#include "screens/compras/compra_detail_screen.h"
#include "screens/compras/compra_form_screen.h"

QString etiquetaFormaPagoCompra(const QString &formaPago)
{
    return etiquetaFormaPago(formaPago);
}

QString CompraListItem::fecha(const CompraModel &c)
{
    return c.fechaDeCreacion ? fechaCorta(*c.fechaDeCreacion) : QStringLiteral("-");
}

QString CompraListItem::subtitulo(const CompraModel &c)
{
    QStringList partes {fecha(c), etiquetaFormaPagoCompra(c.formaPago)};
    if (c.numeroDeFactura)
        partes.append(QStringLiteral("Fact. ") + *c.numeroDeFactura);
    return partes.join(QStringLiteral(" · "));
}

DatosTarjeta CompraListItem::tarjeta(const CompraModel &c)
{
    // The total as a chip: the bold column before the texts is too narrow for an amount.
    DatosTarjeta t {.titulo = c.proveedorNombre.value_or(QStringLiteral("Compra")),
                    .subtitulo = subtitulo(c),
                    .chevron = true,
                    .chips = {ChipTarjeta {.texto = dinero(c.total)}}};
    if (c.estaAnulada())
        t.chips.append(ChipTarjeta {.texto = QStringLiteral("Anulada"), .tono = Tone::Error});
    return t;
}

ComprasListScreen::ComprasListScreen(QWidget *parent)
    : PantallaLista({.titulo = QStringLiteral("Compras"),
                     .seccion = AppSection::compras,
                     .nombre = QStringLiteral("ComprasListScreen"),
                     .textoNuevo = QStringLiteral("Nueva compra"),
                     .nombreNuevo = QStringLiteral("nuevaCompra"),
                     .textoVacio = QStringLiteral("Todavía no hay compras registradas"),
                     .textoError = QStringLiteral("No pudimos cargar las compras.")},
                    [](const CompraModel &c) { return c.id; }, &CompraListItem::tarjeta, parent)
{
    mostrar(comprasListProvider);
    abrirCon([](const CompraModel &c) { return new CompraDetailScreen(c.id); });
    nuevoAbre([] { return new CompraFormScreen(); });
    nuevoSegun(authControllerProvider, [] { return operaciones::puede(QStringLiteral("ingresar_compras")); });
}

ComprasListScreen::~ComprasListScreen() = default;
