/*
 * Configures the generic list page for customers and turns each customer into a row. The
 * constructor hands the base class its texts, a function giving a row's id and the row builder,
 * then connects the search, the list, the detail page and the creation form. The row functions
 * depend on nothing but the customer they receive.
 */
#include "screens/clientes/clientes_list_screen.h"

#include "core/app_sections.h"
#include "providers/auth_providers.h"
#include "providers/clientes_providers.h"
#include "screens/comun/permisos.h"
#include "screens/clientes/cliente_detail_screen.h"
#include "screens/clientes/cliente_form_screen.h"

QString ClienteListItem::subtitulo(const ClienteModel &c)
{
    // The condition's label comes first and is present for each customer, while zone and discount
    // are added only when there is something to show. With a discount of 10 and no zone, the
    // result is the label, " · " and "10% desc.".
    QStringList partes {etiquetaCondicionIva(c.condicionIva)};
    if (c.zona)
        partes.append(*c.zona);
    if (c.porcentajeDescuento > 0)
        partes.append(QStringLiteral("%1% desc.").arg(c.porcentajeDescuento));
    return partes.join(QStringLiteral(" · "));
}

DatosTarjeta ClienteListItem::tarjeta(const ClienteModel &c)
{
    DatosTarjeta t {.titulo = c.nombre, .subtitulo = subtitulo(c), .chevron = true};
    // Only the exception gets a chip; an active customer's row carries none.
    if (!c.activo)
        t.chips.append(ChipTarjeta {.texto = QStringLiteral("Inactivo"), .tono = Tone::Error});
    return t;
}

ClientesListScreen::ClientesListScreen(QWidget *parent)
    : PantallaLista({.titulo = QStringLiteral("Clientes"),
                     .seccion = AppSection::clientes,
                     .nombre = QStringLiteral("ClientesListScreen"),
                     .textoNuevo = QStringLiteral("Nuevo cliente"),
                     .nombreNuevo = QStringLiteral("nuevoCliente"),
                     .busqueda = {{.nombre = QStringLiteral("busquedaClientes"),
                                   .texto = QStringLiteral("Buscar por nombre o DNI/CUIT..."),
                                   .limpiar = true}},
                     .textoVacio = QStringLiteral("No se encontraron clientes"),
                     .textoError = QStringLiteral("No pudimos cargar los clientes."),
                     .anchoMaximo = kAnchoMaximo},
                    [](const ClienteModel &c) { return c.id; }, &ClienteListItem::tarjeta, parent)
{
    buscarEn(clienteFiltersProvider);
    mostrar(clientesListProvider);
    // Only the id is passed on, so the detail page does its own reading and does not depend on the
    // row's copy.
    abrirCon([](const ClienteModel &c) { return new ClienteDetailScreen(c.id); });
    nuevoAbre([] { return new ClienteFormScreen(); });
    // The permission goes in as a function beside the session's provider, not as a bool worked out
    // once here.
    nuevoSegun(authControllerProvider, [] { return operaciones::puede(QStringLiteral("modificar_clientes")); });
}

ClientesListScreen::~ClientesListScreen() = default;
