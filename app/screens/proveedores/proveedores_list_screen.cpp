/*
 * Shows the suppliers as a searchable list of cards. The free functions turn a supplier into card
 * data, and the constructor configures the base list with them, ties it to the filter and list
 * providers, and says which screens open for a row and for a new supplier.
 */
#include "screens/proveedores/proveedores_list_screen.h"

#include "core/app_sections.h"
#include "providers/auth_providers.h"
#include "providers/proveedores_providers.h"
#include "screens/comun/permisos.h"
#include "screens/proveedores/proveedor_detail_screen.h"
#include "screens/proveedores/proveedor_form_screen.h"

QString ProveedorListItem::subtitulo(const ProveedorModel &p)
{
    QStringList partes;
    // Each part is added on its own, so the separator appears between two parts but never beside a
    // missing one; with neither, the subtitle is empty.
    if (p.cuit)
        partes.append(*p.cuit);
    if (p.telefono)
        partes.append(*p.telefono);
    return partes.join(QStringLiteral(" · "));
}

DatosTarjeta ProveedorListItem::tarjeta(const ProveedorModel &p)
{
    DatosTarjeta t {.titulo = p.nombre, .subtitulo = subtitulo(p), .chevron = true};
    if (!p.activo)
        t.chips.append(ChipTarjeta {.texto = QStringLiteral("Inactivo"), .tono = Tone::Error});
    return t;
}

ProveedoresListScreen::ProveedoresListScreen(QWidget *parent)
    : PantallaLista({.titulo = QStringLiteral("Proveedores"),
                     .seccion = AppSection::proveedores,
                     .nombre = QStringLiteral("ProveedoresListScreen"),
                     .textoNuevo = QStringLiteral("Nuevo proveedor"),
                     .nombreNuevo = QStringLiteral("nuevoProveedor"),
                     .busqueda = {{.nombre = QStringLiteral("busquedaProveedores"),
                                   .texto = QStringLiteral("Buscar por nombre...")}},
                     .textoVacio = QStringLiteral("No se encontraron proveedores"),
                     .textoError = QStringLiteral("No pudimos cargar los proveedores.")},
                    [](const ProveedorModel &p) { return p.id; }, &ProveedorListItem::tarjeta, parent)
{
    // The search lives in this provider and not in the page, which is why it is still in force
    // when the page opens again.
    buscarEn(proveedorFiltrosProvider);
    mostrar(proveedoresListProvider);
    abrirCon([](const ProveedorModel &p) { return new ProveedorDetailScreen(p.id); });
    nuevoAbre([] { return new ProveedorFormScreen(); });
    // The permission is passed as a function next to the session's provider, not as a value fixed
    // when the page is built.
    nuevoSegun(authControllerProvider, [] { return operaciones::puede(QStringLiteral("modificar_proveedores")); });
}

ProveedoresListScreen::~ProveedoresListScreen() = default;
