/*
 * Provides two pieces for clinical screens: a small icon-and-text chip in one of three tones, and
 * an awaited question before a prescription is suspended. The question changes no data itself; the
 * caller acts on its answer.
 */
#include "screens/residentes/widgets/piezas_clinica.h"

#include "core/theme/app_theme.h"
#include "core/theme/app_colors.h"
#include "core/widgets/dialogo.h"
#include "core/widgets/iconos.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

QWidget *chipClinico(const QString &icono, const QString &texto, TonoChip tono)
{
    auto *chip = new QFrame;
    chip->setObjectName(QStringLiteral("chipClinico"));
    chip->setProperty("alerta", tono == TonoChip::alerta);
    chip->setProperty("borde", tono == TonoChip::borde);
    // The alert tone takes the error colours and the normal one the brand colours, while the
    // outlined tone passes no tone name and is told apart by its "borde" property. Its icon is
    // purple, like the normal one.
    AppTheme::darRol(chip, QStringLiteral("chip"),
                     tono == TonoChip::normal   ? QStringLiteral("marca")
                     : tono == TonoChip::alerta ? QStringLiteral("error")
                                                : QString());
    auto *fila = new QHBoxLayout(chip);
    fila->setContentsMargins(8, 3, 10, 3);
    fila->setSpacing(5);
    const QColor color = QColor::fromRgba(tono == TonoChip::alerta ? AppColors::error : AppColors::purple);
    auto *i = new QLabel;
    i->setPixmap(iconoPixmap(icono, color, 14, chip->devicePixelRatioF()));
    fila->addWidget(i);
    auto *t = new QLabel(texto);
    t->setObjectName(QStringLiteral("chipTexto"));
    t->setTextFormat(Qt::PlainText);
    fila->addWidget(t);
    return chip;
}

QCoro::Task<bool> confirmarSuspension(QWidget *parent, QString medicamento)
{
    QPointer<MarcoDialogo> d = new MarcoDialogo(QStringLiteral("¿Suspender ") + medicamento + QStringLiteral("?"),
                                                parent ? parent->window() : nullptr);
    d->setObjectName(QStringLiteral("dialogoSuspender"));
    // The title contains the medicine's name, so it is shown literally even if it holds characters
    // that look like markup.
    d->titulo()->setTextFormat(Qt::PlainText);
    auto *c = new QLabel(QStringLiteral("Deja de figurar en la medicación del día desde hoy. Queda en la historia."));
    c->setWordWrap(true);
    d->cuerpo()->addWidget(c);
    d->acciones({{QStringLiteral("Volver"), MarcoDialogo::Cancelar, "volver"},
                 {QStringLiteral("Suspender"), MarcoDialogo::Primaria, "confirmarSuspender"}});
    // Return presses a dialog's default button, so "Suspender" is not left marked as the default.
    d->primaria()->setDefault(false);
    d->setMinimumWidth(380);
    const int r = co_await abrirDialogo(d);
    if (d)
        d->deleteLater();
    // Cancelling or closing the window gives false, so only an accepted dialog lets the caller go
    // on.
    co_return r == QDialog::Accepted;
}
