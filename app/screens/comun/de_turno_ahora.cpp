/*
 * Shows the current and the next shift as blocks, following the provider's state. The strip starts
 * hidden, and each value that arrives goes to mostrar(), which throws away the old blocks, builds
 * new ones and decides whether the strip is visible. A block takes its texts and colour once, in
 * its constructor, and has no way to be updated later. Its ground is computed both there, for the
 * legibility of the title, and in paintEvent(), so the two must agree.
 */
#include "screens/comun/de_turno_ahora.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/tinte.h"
#include "core/theme/color_dato.h"
#include "core/widgets/flujo.h"
#include "core/widgets/iconos.h"
#include "core/widgets/vaciar.h"
#include "providers/personal_providers.h"
#include "screens/comun/color_de_franja.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// How much of the shift's colour tints the ground of the block of the shift running now.
constexpr qreal kTinte = 0.12;

} // namespace

// ---- block ----

DeTurnoAhora::Bloque::Bloque(const QString &titulo, const TurnoAhoraModel &turno, bool resaltado, QWidget *parent)
    : QFrame(parent), color_(colorDeFranja(turno.franja)), resaltado_(resaltado)
{
    setObjectName(QStringLiteral("bloqueTurno"));
    setFixedWidth(kAncho);
    // paintEvent() draws the rounded ground and border itself, so the style sheet's background is
    // kept off.
    setAttribute(Qt::WA_StyledBackground, false);

    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(14, 12, 14, 12);
    columna->setSpacing(8);

    auto *cabecera = new QHBoxLayout;
    cabecera->setSpacing(8);
    auto *icono = new QLabel;
    icono->setPixmap(iconoPixmap(resaltado ? QStringLiteral("badge") : QStringLiteral("schedule"), color_, 20,
                                 devicePixelRatioF()));
    icono->setFixedSize(20, 20);
    titulo_ = new QLabel(titulo);
    titulo_->setObjectName(QStringLiteral("bloqueTitulo"));
    titulo_->setTextFormat(Qt::PlainText);
    AppTheme::darRol(titulo_, QStringLiteral("negrita"));
    // The shift's own colour, as the service keeps it, made legible on the block's ground (the page
    // tinted with that colour for the shift running now, white for the next).
    const QColor suelo = resaltado ? tinte(color_, kTinte, QColor::fromRgba(AppColors::page))
                                   : QColor::fromRgba(AppColors::white);
    darColorDato(titulo_, color_, UsoColorDato::texto, suelo);
    franja_ = new QLabel(turno.franja.nombre + QStringLiteral(" · ") + turno.franja.horario());
    franja_->setObjectName(QStringLiteral("bloqueFranja"));
    franja_->setTextFormat(Qt::PlainText);
    AppTheme::darRol(franja_, QStringLiteral("pequena"), QStringLiteral("gris"));
    cabecera->addWidget(icono);
    cabecera->addWidget(titulo_);
    cabecera->addStretch(1);
    cabecera->addWidget(franja_);
    columna->addLayout(cabecera);

    if (turno.personal.isEmpty()) {
        auto *nadie = new QLabel(QStringLiteral("Nadie asignado en la grilla."));
        nadie->setObjectName(QStringLiteral("bloqueNadie"));
        AppTheme::darRol(nadie, {}, QStringLiteral("error"));
        // The line goes into the same list as the chips, which is how personas() returns one text
        // for a shift without people.
        personas_ << nadie;
        columna->addWidget(nadie);
    } else {
        auto *chips = new Flujo(6);
        for (const PersonaDeTurno &p : turno.personal) {
            auto *chip = new QLabel(p.nombre + QStringLiteral(" · ") + p.puesto);
            chip->setObjectName(QStringLiteral("bloquePersona"));
            chip->setTextFormat(Qt::PlainText);
            AppTheme::darRol(chip, QStringLiteral("chip"), QStringLiteral("claro"));
            personas_ << chip;
            chips->addWidget(chip);
        }
        columna->addLayout(chips);
    }
}

QString DeTurnoAhora::Bloque::titulo() const
{
    return titulo_->text();
}

QString DeTurnoAhora::Bloque::franja() const
{
    return franja_->text();
}

QStringList DeTurnoAhora::Bloque::personas() const
{
    QStringList textos;
    for (const QLabel *l : personas_)
        textos << l->text();
    return textos;
}

void DeTurnoAhora::Bloque::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The border is the shift's colour at half opacity.
    QColor borde = color_;
    borde.setAlphaF(0.5);
    p.setPen(QPen(borde, 1));
    // The ground its title was made legible on.
    p.setBrush(resaltado_ ? tinte(color_, kTinte, QColor::fromRgba(AppColors::page)) : QColor::fromRgba(AppColors::white));
    // A pen 1 wide is centred on its path. Moving each edge in by 0.5 puts the path of a 380 wide
    // block from 0.5 to 379.5, so the stroke covers 0 to 1 and 379 to 380 and is not cut off.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}

// ---- strip ----

DeTurnoAhora::DeTurnoAhora(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DeTurnoAhora"));
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 12);
    caja_ = new QWidget;
    flujo_ = new Flujo(12, caja_);
    columna->addWidget(caja_);
    // Hidden before the watch begins, because a value may be reported at once and mostrar() may
    // then show the strip. Without a current container there is no watch and it stays hidden.
    hide();
    if (state::Container *c = state::Container::current()) {
        watch_ = state::watch(this, *c, deTurnoProvider, [this](const state::AsyncValue<DeTurno> &v) {
            // The value is tested first, so a state that still carries one keeps its blocks even
            // while reloading. A state with no value that is not loading is a failure, and the
            // empty DeTurno clears the strip. Loading without a value changes nothing.
            if (v.hasValue())
                mostrar(v.value());
            else if (!v.isLoading())
                mostrar(DeTurno {});
        });
    }
}

DeTurnoAhora::~DeTurnoAhora() = default;

QList<DeTurnoAhora::Bloque *> DeTurnoAhora::bloques() const
{
    // Bloque has no Q_OBJECT, so the search matches any QFrame, QLabel included. Hence caja_ must
    // have no direct children but blocks; the labels inside the blocks are left out by the
    // direct-only option.
    return caja_->findChildren<Bloque *>(Qt::FindDirectChildrenOnly);
}

void DeTurnoAhora::mostrar(const DeTurno &deTurno)
{
    // The blocks are rebuilt on each call, so the earlier ones have to go first or they would pile
    // up.
    vaciarLayout(flujo_);
    if (deTurno.actual)
        flujo_->addWidget(new Bloque(QStringLiteral("De turno ahora"), *deTurno.actual, true));
    if (deTurno.proxima)
        flujo_->addWidget(new Bloque(QStringLiteral("Próximo turno"), *deTurno.proxima, false));
    // One shift is enough to show the strip: with only `proxima` it holds the single block
    // "Próximo turno".
    setVisible(deTurno.actual || deTurno.proxima);
}
