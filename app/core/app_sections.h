#pragma once
// The application's sections: what the sidebar and the home's access tiles list, and what each
// section screen hands its frame so the sidebar knows which entry to highlight.

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

enum class AppSection {
    residentes,
    medicacion,
    turno,
    camas,
    personal,
    menus,
    nuevaVenta,
    articulos,
    clientes,
    ventas,
    caja,
    perfil,
    empleados,
    proveedores,
    compras,
    reportes,
    presupuestos,
    remitos,
    notasCredito,
};

// One section as the signed-in user sees it.
struct AppSectionEntry
{
    // The screen the section opens (its class name, built fresh with no arguments); the navigation
    // layer maps it to the screen's factory.
    QString screen;
    QColor color; // accent: sidebar highlight and home tile
    QString icon; // the name of an icon under :/assets/icons (without ".svg")
    QString label;
    AppSection section = AppSection::residentes;
    bool visible = false; // whether the user may see the entry

    bool operator==(const AppSectionEntry &) const = default;
};

// What the sections ask of the signed-in user, as plain values: the program reads them from its
// user (models/acceso_secciones.h).
struct AccesoSecciones
{
    QStringList permisos; // the permissions' names ("ver_reportes", ...)
    bool administrador = false; // an administrator holds every permission and the admin's sections

    bool permite(const QString &permiso) const { return administrador || permisos.contains(permiso); }
    bool operator==(const AccesoSecciones &) const = default;
};

// All 19 sections in AppSection's order, the ones the user may not see included with visible false.
// Without a user only the sections open to everyone are visible.
QList<AppSectionEntry> buildAppSections(const std::optional<AccesoSecciones> &acceso);
inline QList<AppSectionEntry> buildAppSections(std::nullopt_t)
{
    return buildAppSections(std::optional<AccesoSecciones>());
}

// Whether the user may open the section: the same test on every way in (the sidebar, the home's
// tiles and the day summary's shortcuts).
bool seccionPermitida(AppSection section, const std::optional<AccesoSecciones> &acceso);
inline bool seccionPermitida(AppSection section, std::nullopt_t)
{
    return seccionPermitida(section, std::optional<AccesoSecciones>());
}

// The home's access tiles: the same entries in the same order, without the new sale.
QList<AppSectionEntry> seccionesDeAcceso(const QList<AppSectionEntry> &entries);
