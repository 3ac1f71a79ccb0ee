/*
 * Keeps two stacked labels, date and time, on Argentina's time: the constructor sets them up and
 * starts a one-second Ticker, and each tick reads the application clock, shifts the instant to
 * UTC-3 and rewrites both texts.
 */
#include "core/widgets/live_clock.h"

#include "core/clock.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kOffsetArgentina = -3 * 3600;

QString dosDigitos(int n)
{
    // The width is a minimum: 7 becomes "07", while a longer number is not cut.
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

LiveClock::LiveClock(const QFont &fuente, Qt::Alignment alineacion, QWidget *parent)
    : QWidget(parent), fecha_(new QLabel), hora_(new QLabel),
      timer_(new Ticker(
              std::chrono::seconds(1), [this]() { actualizar(); }, this))
{
    setObjectName(QStringLiteral("liveClock"));
    for (QLabel *l : {fecha_, hora_}) {
        l->setFont(fuente);
        l->setAlignment(alineacion | Qt::AlignVCenter);
    }
    fecha_->setObjectName(QStringLiteral("liveClockFecha"));
    hora_->setObjectName(QStringLiteral("liveClockHora"));
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    columna->addWidget(fecha_);
    columna->addWidget(hora_);
    actualizar();
    timer_->start();
}

QDateTime LiveClock::horaArgentina(const QDateTime &instante)
{
    return instante.toOffsetFromUtc(kOffsetArgentina);
}

QString LiveClock::fecha(const QDateTime &hora)
{
    static const char *const kDias[]
            = {"Lunes", "Martes", "Miércoles", "Jueves", "Viernes", "Sábado", "Domingo"};
    // Needs a valid date: dayOfWeek() runs from 1 (Monday) to 7, so 31/12/2024 gives 2 and
    // kDias[1], "Martes"; an invalid date gives 0, which falls outside the table.
    const QDate d = hora.date();
    return QStringLiteral("%1, %2/%3/%4")
            .arg(QString::fromUtf8(kDias[d.dayOfWeek() - 1]), dosDigitos(d.day()), dosDigitos(d.month()))
            .arg(d.year());
}

QString LiveClock::hora(const QDateTime &hora)
{
    const QTime t = hora.time();
    return QStringLiteral("%1:%2:%3")
            .arg(dosDigitos(t.hour()), dosDigitos(t.minute()), dosDigitos(t.second()));
}

QString LiveClock::textoFecha() const
{
    return fecha_->text();
}

QString LiveClock::textoHora() const
{
    return hora_->text();
}

void LiveClock::actualizar()
{
    // One reading serves both labels, so around midnight the date and the time cannot come from
    // different days.
    const QDateTime ahora = horaArgentina(appClock().now());
    fecha_->setText(fecha(ahora));
    hora_->setText(hora(ahora));
}
