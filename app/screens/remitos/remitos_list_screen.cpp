/*
 * Configures the generic list page for delivery notes and turns each note into a card. The
 * constructor gives PantallaLista its texts, the row key and the card builder, then ties it to the
 * provider, the detail page, the form page and the permission for new notes. A state reaches its
 * chip in two steps: colorEstado() picks a colour and tonoDeColor() turns that colour into a tone.
 */
#include "screens/remitos/remitos_list_screen.h"

#include "core/app_sections.h"
#include "core/formato.h"
#include "core/theme/app_colors.h"
#include "providers/auth_providers.h"
#include "providers/remitos_providers.h"
#include "screens/comun/permisos.h"
#include "screens/remitos/remito_detail_screen.h"
#include "screens/remitos/remito_form_screen.h"

// Colours other than error and warning fall to Success, so "convertido" and "vigente" get the same
// tone although colorEstado() gives them different greens; "anulado" gives Error.
Tone tonoDeColor(QRgb color)
{
    if (color == AppColors::error)
        return Tone::Error;
    if (color == AppColors::warning)
        return Tone::Warning;
    return Tone::Success;
}

QRgb RemitoListItem::colorEstado(const QString &estado)
{
    if (estado == QLatin1String("convertido"))
        return AppColors::success;
    if (estado == QLatin1String("anulado"))
        return AppColors::error;
    return AppColors::openGreen;
}

DatosTarjeta RemitoListItem::tarjeta(const RemitoModel &r)
{
    // The total and the state as chips: the bold column before the texts is too narrow for them.
    return DatosTarjeta {
            .titulo = QStringLiteral("Remito #") + QString::number(r.numero),
            .subtitulo = r.fechaDeCreacion ? fechaCorta(*r.fechaDeCreacion) : QStringLiteral("-"),
            .chevron = true,
            .chips = {ChipTarjeta {.texto = dinero(r.total)},
                      ChipTarjeta {.texto = RemitoModel::etiquetaEstado(r.estado),
                                   .tono = tonoDeColor(colorEstado(r.estado))}}};
}

RemitosListScreen::RemitosListScreen(QWidget *parent)
    : PantallaLista({.titulo = QStringLiteral("Remitos"),
                     .seccion = AppSection::remitos,
                     .nombre = QStringLiteral("RemitosListScreen"),
                     .textoNuevo = QStringLiteral("Nuevo remito"),
                     .nombreNuevo = QStringLiteral("nuevoRemito"),
                     .textoVacio = QStringLiteral("Todavía no hay remitos"),
                     .textoError = QStringLiteral("No pudimos cargar los remitos.")},
                    [](const RemitoModel &r) { return r.id; }, &RemitoListItem::tarjeta, parent)
{
    mostrar(remitosListProvider);
    // Only the id is passed on, not the row's data: the detail page reads the note itself.
    abrirCon([](const RemitoModel &r) { return new RemitoDetailScreen(r.id); });
    nuevoAbre([] { return new RemitoFormScreen(); });
    // The permission is given as a function next to the session's provider, so it is not fixed at
    // construction.
    nuevoSegun(authControllerProvider, [] { return operaciones::puede(QStringLiteral("ingresar_ventas")); });
}

RemitosListScreen::~RemitosListScreen() = default;
