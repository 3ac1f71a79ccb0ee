#pragma once
// Pages built from their screen's class name: the sections' screens (AppSectionEntry::screen), the
// home and the pages the notices lead to. A name whose screen is not part of the program yet gives
// a page with its title (and its section, for the sidebar) inside AppScaffold and nothing else.
//
// This table is what the frame opens (core/navigation/paginas.h): it is given to the kit when the
// application starts, with the top bar of the framed pages. A screen joins by adding its line in
// pantallas.cpp.

#include "models/acceso_secciones.h"
#include "models/venta_model.h"

#include <QString>

#include <optional>

class QWidget;

// A new page for the screen `nombre`; a titled empty page while that screen is missing.
QWidget *crearPantalla(const QString &nombre);
// A new page of one record, by the screen's name and the record's id: "ResidenteScreen",
// "ClienteDetailScreen", "CompraDetailScreen", "VentaDetailScreen". nullptr for another name.
QWidget *crearPantalla(const QString &nombre, const QString &id);
// The page of one sale, by its id.
QWidget *crearDetalleVenta(const QString &ventaId);
// Opens that page of one record over the page of `desde` (nothing when `desde` is in no navigator).
void abrirPantalla(QWidget *desde, const QString &nombre, const QString &id);
// The credit note form of a sale.
QWidget *crearNotaCredito(const VentaModel &venta);
// A new home page, made in `lugar` when one is given (a page built where it is shown).
QWidget *crearInicio(QWidget *lugar = nullptr);
// A new page of the section when the user may open it (seccionPermitida), else nullptr.
QWidget *pantallaDeSeccion(AppSection seccion, const std::optional<UserModel> &usuario);
