#pragma once
// The bell of the top bar. Its badge counts the business's notices (up to "99+"), red when one of
// them is an alert and orange otherwise; without notices, or before the first successful read,
// there is no badge. Each bell reloads the notices every 180 seconds and whenever the application
// comes back to the foreground. Pressing it opens the notices screen.

#include "core/state/state.h"
#include "models/notificacion_model.h"

#include <QAbstractButton>
#include <QColor>
#include <QPointer>

#include <chrono>

class Ticker;

class NotificacionesBoton : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kIntervalo {180};

    explicit NotificacionesBoton(QWidget *parent = nullptr);

    // The badge's text: empty for 0 (no badge), the number up to 99, "99+" from 100 on.
    static QString textoInsignia(qint64 total);
    // The badge's ground: red for an alert, orange otherwise; and its number's colour, which reads
    // on it at 4.5:1 (white on a red deep enough for it, dark on the orange).
    static QColor colorInsignia(bool alerta);
    static QColor colorTextoInsignia(bool alerta);

    // What the badge shows now.
    QString insignia() const { return textoInsignia(total_); }
    QColor colorInsignia() const { return colorInsignia(alerta_); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void mostrar(const state::AsyncValue<NotificacionesModel> &valor);
    void recargar();

    QPointer<state::Container> contenedor_;
    state::Watch watch_;
    Ticker *timer_;
    Qt::ApplicationState estado_;
    qint64 total_ = 0;
    bool alerta_ = false;
};
