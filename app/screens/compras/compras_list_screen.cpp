/*
 * Configures a generic list page for purchases. The constructor gives PantallaLista the texts, the
 * object names, the id reader and the card builder, then ties the list to its provider, to the
 * page a row opens and to the form for a new purchase.
 */
#include "screens/compras/compras_list_screen.h"

#include "core/app_sections.h"
#include "core/formato.h"
#include "models/venta_model.h"
#include "providers/auth_providers.h"
#include "providers/proveedores_providers.h"
#include "screens/comun/permisos.h"
#include "screens/compras/compra_detail_screen.h"
#include "screens/compras/compra_form_screen.h"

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
    // The check is handed over as a function beside authControllerProvider, not evaluated here, so
    // its answer is not fixed at construction.
    nuevoSegun(authControllerProvider, [] { return operaciones::puede(QStringLiteral("ingresar_compras")); });
}

ComprasListScreen::~ComprasListScreen() = default;
