/*
 * Keeps one fixed table of sections and derives from it both the entries to list and the answer to
 * whether a section may be opened. buildAppSections() and seccionPermitida() judge each row
 * through the same visible(), so a listed entry and the section's access test cannot disagree for
 * the same user. seccionesDeAcceso() works on entries already built and does not look at
 * permissions.
 */
#include "core/app_sections.h"

namespace {

// What a row asks of the user: nothing, the permission named in its permiso, or being an
// administrator.
enum class Acceso { siempre, permiso, administrador };

struct Fila
{
    // The texts are UTF-8 literals that live as long as the program; they become QStrings only
    // when entries are built.
    AppSection section;
    const char *label;
    const char *icon;
    QRgb color;
    const char *screen;
    Acceso acceso;
    // Must be set in a row with Acceso::permiso, the one case where visible() reads it; the other
    // rows leave it null.
    const char *permiso = nullptr;
};

// Permission names shared by several rows. A user holding just consultar_ventas sees the 8 open
// sections plus ventas, presupuestos, remitos and notasCredito: 12 of 19.
constexpr const char *kHistoriaClinica = "ver_historia_clinica";
constexpr const char *kConsultarVentas = "consultar_ventas";

// clang-format off
const Fila kSecciones[] = {
    {AppSection::residentes, "Residentes", "elderly_person", 0xFF6B4E9B, "ResidentesScreen", Acceso::siempre},
    {AppSection::medicacion, "Medicación", "medication", 0xFFE8896B, "MedicacionScreen", Acceso::permiso, kHistoriaClinica},
    {AppSection::turno, "Pase de turno", "assignment_clipboard", 0xFF1FA6A6, "TurnoScreen", Acceso::permiso, kHistoriaClinica},
    {AppSection::camas, "Habitaciones", "bed", 0xFF8B5FE0, "CamasScreen", Acceso::siempre},
    {AppSection::personal, "Personal", "badge_outlined", 0xFF4F9D6E, "PersonalScreen", Acceso::siempre},
    {AppSection::menus, "Menús", "restaurant_menu", 0xFFE0913D, "MenusScreen", Acceso::siempre},
    {AppSection::nuevaVenta, "Nueva Venta", "point_of_sale", 0xFF6B4E9B, "PosScreen", Acceso::permiso, "ingresar_ventas"},
    {AppSection::articulos, "Artículos", "inventory_box", 0xFFE0913D, "ArticulosListScreen", Acceso::siempre},
    {AppSection::clientes, "Clientes", "people", 0xFF8B5FE0, "ClientesListScreen", Acceso::siempre},
    {AppSection::ventas, "Ventas", "long_receipt", 0xFF1FA6A6, "VentasListScreen", Acceso::permiso, kConsultarVentas},
    {AppSection::caja, "Caja", "point_of_sale_outlined", 0xFFE0637A, "CajaScreen", Acceso::siempre},
    {AppSection::perfil, "Perfil", "person", 0xFF6C7A94, "PerfilScreen", Acceso::administrador},
    {AppSection::empleados, "Empleados", "badge", 0xFF4F9D6E, "EmpleadosListScreen", Acceso::administrador},
    {AppSection::proveedores, "Proveedores", "delivery_truck", 0xFF3D7A9E, "ProveedoresListScreen", Acceso::siempre},
    {AppSection::compras, "Compras", "shopping_cart", 0xFFB5892C, "ComprasListScreen", Acceso::permiso, "ingresar_compras"},
    {AppSection::reportes, "Reportes", "bar_chart", 0xFF6E5AA8, "ReportesScreen", Acceso::permiso, "ver_reportes"},
    {AppSection::presupuestos, "Presupuestos", "quote_request", 0xFF5C7CE0, "PresupuestosListScreen", Acceso::permiso, kConsultarVentas},
    {AppSection::remitos, "Remitos", "delivery_truck_outlined", 0xFF3D9E7A, "RemitosListScreen", Acceso::permiso, kConsultarVentas},
    {AppSection::notasCredito, "Notas de crédito", "returned_assignment", 0xFFCC5B5B, "NotasCreditoListScreen", Acceso::permiso, kConsultarVentas},
};
// clang-format on

bool visible(const Fila &fila, const std::optional<AccesoSecciones> &acceso)
{
    // Without a user the last two cases are false. An administrator passes the permission case
    // too, because permite() accepts any name for one.
    switch (fila.acceso) {
    case Acceso::siempre:
        return true;
    case Acceso::permiso:
        return acceso && acceso->permite(QString::fromUtf8(fila.permiso));
    case Acceso::administrador:
        return acceso && acceso->administrador;
    }
    return false;
}

} // namespace

QList<AppSectionEntry> buildAppSections(const std::optional<AccesoSecciones> &acceso)
{
    QList<AppSectionEntry> entries;
    entries.reserve(std::size(kSecciones));
    // Rows the user may not see are kept with visible false, so the list has the table's length
    // and order for every user.
    for (const Fila &fila : kSecciones) {
        entries.append(AppSectionEntry {
                .screen = QString::fromUtf8(fila.screen),
                .color = QColor::fromRgb(fila.color),
                .icon = QString::fromUtf8(fila.icon),
                .label = QString::fromUtf8(fila.label),
                .section = fila.section,
                .visible = visible(fila, acceso),
        });
    }
    return entries;
}

bool seccionPermitida(AppSection section, const std::optional<AccesoSecciones> &acceso)
{
    for (const Fila &fila : kSecciones) {
        if (fila.section == section)
            return visible(fila, acceso);
    }
    // A section without a row is refused, so a new AppSection value stays closed until the table
    // has it.
    return false;
}

QList<AppSectionEntry> seccionesDeAcceso(const QList<AppSectionEntry> &entries)
{
    QList<AppSectionEntry> accesos;
    for (const AppSectionEntry &entry : entries) {
        // Filters by section only: entries with visible false stay in the result with their flag.
        if (entry.section != AppSection::nuevaVenta)
            accesos.append(entry);
    }
    return accesos;
}
