/*
 * Turns one account movement into display text, either as a widget of its own or as card data for
 * a list. Both take title, subtitle and amount from the same static functions, so the two stay
 * consistent. The sign of monto alone decides the plus sign and the colour, and zero is treated
 * like a negative amount.
 */
#include "screens/comun/movimiento_cta_cte_item.h"

#include "core/theme/app_theme.h"
#include "core/formato.h"
#include "core/theme/app_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

QString MovimientoCtaCteItem::titulo(const CuentaCorrienteMovimientoModel &m, TitularCuenta titular)
{
    return etiquetaMovimientoCuenta(m.tipo, titular);
}

QString MovimientoCtaCteItem::subtitulo(const CuentaCorrienteMovimientoModel &m)
{
    // The date comes first, and the user and the note follow only when present, so a movement with
    // neither shows the date without a separator.
    QStringList partes {m.fechaDeCreacion.toString(QStringLiteral("dd/MM/yyyy"))};
    if (m.usuario)
        partes.append(*m.usuario);
    if (m.nota)
        partes.append(*m.nota);
    return partes.join(QStringLiteral(" · "));
}

QString MovimientoCtaCteItem::monto(const CuentaCorrienteMovimientoModel &m)
{
    // Only the plus is added here; how a negative amount is marked is left to dinero.
    return (m.monto > 0 ? QStringLiteral("+") : QString()) + dinero(m.monto);
}

QRgb MovimientoCtaCteItem::tono(const CuentaCorrienteMovimientoModel &m)
{
    return m.monto > 0 ? AppColors::error : AppColors::success;
}

DatosTarjeta MovimientoCtaCteItem::tarjeta(const CuentaCorrienteMovimientoModel &m, TitularCuenta titular)
{
    // The amount as a chip in its tone: the bold column before the texts is too narrow for it.
    return DatosTarjeta {.titulo = titulo(m, titular),
                         .subtitulo = subtitulo(m),
                         .chips = {ChipTarjeta {.texto = monto(m), .tono = m.monto > 0 ? Tone::Error : Tone::Success}}};
}

MovimientoCtaCteItem::MovimientoCtaCteItem(const CuentaCorrienteMovimientoModel &movimiento, QWidget *parent)
    : QWidget(parent)
{
    auto *fila = new QHBoxLayout(this);
    fila->setContentsMargins(16, 8, 16, 8);
    auto *textos = new QVBoxLayout;
    textos->setSpacing(2);
    // titulo runs with its default, cliente, so this widget words the kind as in a customer's
    // account; tarjeta is the one that accepts another titular.
    auto *t = new QLabel(titulo(movimiento), this);
    t->setObjectName(QStringLiteral("movimientoTitulo"));
    textos->addWidget(t);
    auto *s = new QLabel(subtitulo(movimiento), this);
    s->setObjectName(QStringLiteral("movimientoSubtitulo"));
    s->setProperty("secondary", true);
    textos->addWidget(s);
    fila->addLayout(textos, 1);
    auto *importe = new QLabel(monto(movimiento), this);
    importe->setObjectName(QStringLiteral("movimientoMonto"));
    // tono gives a raw colour, while darRol works with tone names, hence the conversion through
    // nombreTono.
    AppTheme::darRol(importe, QStringLiteral("importe"), AppTheme::nombreTono(QColor::fromRgba(tono(movimiento))));
    fila->addWidget(importe);
}
