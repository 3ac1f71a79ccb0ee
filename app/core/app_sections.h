#pragma once
// The application's sections: what the sidebar and the home's access tiles list, and what each
// section screen hands its frame so the sidebar knows which entry to highlight.

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

struct UserModel;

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

// All 19 sections in AppSection's order, the ones the user may not see included with visible false.
// Without a user only the sections open to everyone are visible.
QList<AppSectionEntry> buildAppSections(const std::optional<UserModel> &user);

// Whether the user may open the section: the same test on every way in (the sidebar, the home's
// tiles and the day summary's shortcuts).
bool seccionPermitida(AppSection section, const std::optional<UserModel> &user);

// The home's access tiles: the same entries in the same order, without the new sale.
QList<AppSectionEntry> seccionesDeAcceso(const QList<AppSectionEntry> &entries);
