#pragma once
// The top bar's clock in Argentina time (UTC-3 all year, whatever the computer's own zone): the
// date on the first line ("Martes, 31/12/2024") and the time on the second ("23:30:05"), redrawn
// every second by its own timer on the application clock. Its colour is the text colour of the
// surface it stands on.

#include <QDateTime>
#include <QFont>
#include <QWidget>

class QLabel;
class Ticker;

class LiveClock : public QWidget
{
    Q_OBJECT
public:
    LiveClock(const QFont &fuente, Qt::Alignment alineacion, QWidget *parent = nullptr);

    // The instant as Argentina's wall clock reads it: moved to the fixed offset UTC-3, so date()
    // and time() are the Argentine calendar fields.
    static QDateTime horaArgentina(const QDateTime &instante);
    // "Martes, 31/12/2024".
    static QString fecha(const QDateTime &hora);
    // "23:30:05".
    static QString hora(const QDateTime &hora);

    QString textoFecha() const;
    QString textoHora() const;

private:
    void actualizar();

    QLabel *fecha_;
    QLabel *hora_;
    Ticker *timer_;
};
