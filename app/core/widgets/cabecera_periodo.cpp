/*
 * Shows one day, week or month and steps through them by date arithmetic. The arrows and the
 * button back to the current period all go through ir(), which reduces the date to the start of
 * its period. With a holder bound, ir() writes the date there and the watch calls setPeriodo();
 * without one it calls setPeriodo() itself. Either way movido() is emitted last. setPeriodo() is
 * where periodo_, the title and the return button change together.
 */
#include "core/widgets/cabecera_periodo.h"

#include "core/clock.h"
#include "core/formato.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/flujo.h"
#include "core/widgets/iconos.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace {

// The texts of one step. The pointers refer to string literals, so they stay valid after
// nombresDe() returns; the accented ones have to be read as UTF-8.
struct Nombres
{
    const char *prefijo;
    const char *anterior;
    const char *siguiente;
    const char *actual;
    const char *nombreActual;
    const char *titulo;
};

Nombres nombresDe(CabeceraPeriodo::Paso paso)
{
    switch (paso) {
    case CabeceraPeriodo::Paso::dia:
        return {"dia", "Día anterior", "Día siguiente", "Volver a hoy", "volverAHoy", "tituloDia"};
    case CabeceraPeriodo::Paso::semana:
        return {"semana", "Semana anterior", "Semana siguiente", "Esta semana", "estaSemana", "tituloSemana"};
    case CabeceraPeriodo::Paso::mes:
        // The month leaves the switch for the final return, so the function returns a value on
        // every path.
        break;
    }
    return {"mes", "Mes anterior", "Mes siguiente", "Este mes", "esteMes", "tituloMes"};
}

QToolButton *flecha(const QString &icono, const QString &nombre, const QString &objeto)
{
    auto *b = new QToolButton;
    b->setObjectName(objeto);
    b->setProperty("class", QStringLiteral("icon"));
    b->setToolTip(nombre);
    b->setAccessibleName(nombre);
    b->setIcon(QIcon(iconoPixmap(icono, QColor::fromRgba(AppColors::purple), 22)));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

CabeceraPeriodo::CabeceraPeriodo(Paso paso, QWidget *parent) : CabeceraPeriodo(paso, Opciones {}, parent) { }

CabeceraPeriodo::CabeceraPeriodo(Paso paso, Opciones opciones, QWidget *parent)
    : QWidget(parent), paso_(paso), opciones_(std::move(opciones)), controles_(new QWidget)
{
    setObjectName(QStringLiteral("cabeceraPeriodo"));
    const Nombres n = nombresDe(paso);
    const QString prefijo = QString::fromLatin1(n.prefijo);
    anterior_ = flecha(QStringLiteral("chevron_left"), QString::fromUtf8(n.anterior), prefijo + QStringLiteral("Anterior"));
    siguiente_ = flecha(QStringLiteral("chevron_right"), QString::fromUtf8(n.siguiente), prefijo + QStringLiteral("Siguiente"));
    actual_ = new QPushButton(QString::fromUtf8(n.actual));
    actual_->setObjectName(QString::fromLatin1(n.nombreActual));
    actual_->setProperty("class", QStringLiteral("text"));
    // Hidden until setPeriodo(), at the end of the constructor, has compared the period with the
    // current one.
    actual_->setHidden(true);

    auto *flujo = new Flujo(8, this);
    flujo->setContentsMargins(0, 0, 0, 0);
    auto *periodo = new QWidget;
    auto *fila = new QHBoxLayout(periodo);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(4);
    fila->addWidget(anterior_);
    // Either botonTitulo_ or titulo_ is created and the other stays null, which is why
    // setPeriodo() tests both.
    if (opciones_.tituloElegible) {
        botonTitulo_ = new QPushButton;
        botonTitulo_->setObjectName(QStringLiteral("botonDia"));
        botonTitulo_->setProperty("class", QStringLiteral("outlined"));
        botonTitulo_->setIcon(QIcon(iconoPixmap(QStringLiteral("calendar"), QColor::fromRgba(AppColors::purple), 18)));
        connect(botonTitulo_, &QPushButton::clicked, this, &CabeceraPeriodo::tituloTocado);
        fila->addWidget(botonTitulo_);
    } else {
        titulo_ = AppTheme::label(QString(), TextRole::Subtitle);
        titulo_->setObjectName(QString::fromLatin1(n.titulo));
        AppTheme::setRole(titulo_, TextRole::Subtitle, true);
        titulo_->setWordWrap(false);
        titulo_->setAlignment(Qt::AlignCenter);
        // The longest title keeps the arrows from moving as the period changes.
        const QString largo = paso == Paso::mes ? QStringLiteral("Septiembre 2026") : QStringLiteral("Semana del 29/12 al 30/12");
        // fontMetrics() reads the font the label has at this moment, so the measuring comes after
        // setRole(). This is a minimum: a longer title from opciones_.titulo can still widen the
        // label.
        titulo_->setMinimumWidth(titulo_->fontMetrics().horizontalAdvance(largo) + 8);
        titulo_->setMinimumHeight(34);
        fila->addWidget(titulo_);
    }
    fila->addWidget(siguiente_);
    fila->addWidget(actual_);
    flujo->addWidget(periodo);
    auto *extra = new QHBoxLayout(controles_);
    extra->setContentsMargins(0, 0, 0, 0);
    extra->setSpacing(8);
    // An empty group of controls stays out of sight until agregar() puts the first one in.
    controles_->setHidden(true);
    flujo->addWidget(controles_);

    // paso_ and periodo_ are read when the click comes, so each step starts from the period shown
    // then.
    connect(anterior_, &QToolButton::clicked, this, [this]() { ir(mover(paso_, periodo_, -1)); });
    connect(siguiente_, &QToolButton::clicked, this, [this]() { ir(mover(paso_, periodo_, 1)); });
    connect(actual_, &QPushButton::clicked, this, [this]() { ir(actualDe(paso_)); });
    // Comes last because it uses the title and the button built above. It gives an unbound header
    // a valid period and emits nothing.
    setPeriodo(actualDe(paso));
}

CabeceraPeriodo::~CabeceraPeriodo() = default;

void CabeceraPeriodo::vincular(state::Container &contenedor, const state::Holder<QDate> &periodo)
{
    // The container can go before the header does; the QPointer then turns null and a click writes
    // nothing. The holder is captured by copy, so the caller's reference need not outlive this
    // call.
    QPointer<state::Container> c(&contenedor);
    fijar_ = [c, periodo](QDate valor) {
        if (c)
            c->set(periodo, valor);
    };
    // Binding again replaces both fijar_ and watch_, so the header writes to and listens to the
    // same holder.
    watch_ = state::watch(this, contenedor, periodo, [this](const QDate &valor) { setPeriodo(valor); });
}

void CabeceraPeriodo::vincular(const state::Holder<QDate> &periodo)
{
    // With no current container the header stays unbound and keeps moving by itself.
    if (state::Container *c = state::Container::current())
        vincular(*c, periodo);
}

void CabeceraPeriodo::agregar(QWidget *control)
{
    controles_->layout()->addWidget(control);
    controles_->setHidden(false);
}

void CabeceraPeriodo::setPeriodo(QDate periodo)
{
    // Any day of the period is accepted: in a weekly header Wednesday 14/1/2026 is kept as Monday
    // 12/1/2026.
    periodo_ = inicioDe(paso_, periodo);
    const QString texto = textoTitulo();
    if (titulo_)
        titulo_->setText(texto);
    if (botonTitulo_)
        botonTitulo_->setText(texto);
    actual_->setHidden(periodo_ == actualDe(paso_));
}

QString CabeceraPeriodo::textoTitulo() const
{
    // The caller's function takes precedence over the default title of every step.
    if (opciones_.titulo)
        return opciones_.titulo(periodo_);
    switch (paso_) {
    case Paso::semana:
        return textoSemana(periodo_);
    case Paso::mes:
        return textoMes(periodo_);
    case Paso::dia:
        break;
    }
    // Day and month are not padded: 5 March 2026 reads "5/3/2026".
    return QStringLiteral("%1/%2/%3").arg(periodo_.day()).arg(periodo_.month()).arg(periodo_.year());
}

void CabeceraPeriodo::ir(QDate periodo)
{
    const QDate inicio = inicioDe(paso_, periodo);
    if (fijar_)
        fijar_(inicio); // the watch shows it
    else
        setPeriodo(inicio);
    // Emitted even when the date equals the one already shown. A direct setPeriodo() does not emit
    // it.
    Q_EMIT movido(inicio);
}

QDate CabeceraPeriodo::inicioDe(Paso paso, QDate dia)
{
    // An invalid date has no weekday or month to count from, so it is handed back unchanged.
    if (!dia.isValid())
        return dia;
    switch (paso) {
    case Paso::semana:
        // dayOfWeek() runs from 1 for Monday to 7 for Sunday: a Monday moves 0 days and a Sunday
        // moves back 6.
        return dia.addDays(1 - dia.dayOfWeek());
    case Paso::mes:
        return QDate(dia.year(), dia.month(), 1);
    case Paso::dia:
        break;
    }
    return dia;
}

QDate CabeceraPeriodo::mover(Paso paso, QDate periodo, int pasos)
{
    switch (paso) {
    case Paso::semana:
        return inicioDe(paso, periodo).addDays(7 * qint64(pasos));
    case Paso::mes:
        // Counting from the first day keeps addMonths() from clipping: 31 January plus one month
        // would give the end of February, while 1 January gives 1 February.
        return inicioDe(paso, periodo).addMonths(pasos);
    case Paso::dia:
        break;
    }
    return periodo.addDays(pasos);
}

QDate CabeceraPeriodo::actualDe(Paso paso)
{
    // The conversion to local time comes before the date is taken: at 01:00 UTC, a zone three
    // hours behind is still on the previous day.
    return inicioDe(paso, appClock().now().toLocalTime().date());
}
