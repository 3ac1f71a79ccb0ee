/*
 * Paints a coloured dot with an optional number, fed by the count of waiting operations, the count
 * of refused ones and the sync controller's state. A change in one of them runs mostrar(), which
 * passes the latest values of the three through vistaDe() and copies the result to the dot, the
 * label and the tooltip. vistaDe() touches no widget, so its rules can be checked with plain
 * values.
 */
#include "screens/comun/sync_status_indicator.h"

#include "core/theme/app_colors.h"
#include "providers/sync_providers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {

constexpr int kPunto = 10;

class Punto : public QWidget
{
public:
    Punto() { setFixedSize(kPunto, kPunto); }
    void setColor(QRgb c)
    {
        color_ = c;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(color_));
        p.drawEllipse(QRectF(0, 0, kPunto, kPunto));
    }

private:
    QRgb color_ = AppColors::lavender;
};

} // namespace

SyncStatusIndicator::SyncStatusIndicator(QWidget *parent)
    : QWidget(parent), punto_(new Punto), cantidad_(new QLabel)
{
    setObjectName(QStringLiteral("syncStatusIndicator"));
    cantidad_->setObjectName(QStringLiteral("syncPendientes"));
    QFont f = cantidad_->font();
    f.setPointSizeF(11);
    f.setBold(true);
    cantidad_->setFont(f);
    cantidad_->hide();
    auto *fila = new QHBoxLayout(this);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(4);
    fila->addWidget(punto_, 0, Qt::AlignVCenter);
    fila->addWidget(cantidad_, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    state::Container *container = state::Container::current();
    if (!container) { // a page built on its own (tests): the dot stays at its first state
        mostrar();
        return;
    }
    // Kept as members so the counts stay alive and mostrar() can read their latest values
    // whichever source changed.
    pendientes_ = container->read(operacionesPendientesCountProvider);
    fallidas_ = container->read(operacionesFallidasCountProvider);
    connect(pendientes_.get(), &ConteoObservado::cambio, this, [this]() { mostrar(); });
    connect(fallidas_.get(), &ConteoObservado::cambio, this, [this]() { mostrar(); });
    watch_ = state::watch(this, *container, syncControllerProvider, [this](const SyncState &s) {
        // Stored first, because mostrar() reads the member and a later change of a count needs the
        // last state again.
        estado_ = s;
        mostrar();
    });
}

SyncStatusIndicator::~SyncStatusIndicator() = default;

SyncStatusIndicator::Vista SyncStatusIndicator::vistaDe(const SyncState &s, qint64 pendientes, qint64 fallidas)
{
    Vista v;
    switch (s.estado) {
    case SyncEstado::desconocido:
        v.texto = QStringLiteral("Iniciando...");
        v.color = AppColors::lavender;
        break;
    case SyncEstado::sincronizando:
        v.texto = QStringLiteral("Sincronizando...");
        v.color = AppColors::warning;
        break;
    case SyncEstado::sincronizado:
        v.texto = QStringLiteral("Sincronizado");
        v.color = AppColors::success;
        break;
    case SyncEstado::sinConexion:
        v.texto = QStringLiteral("Sin conexión");
        v.color = AppColors::error;
        break;
    case SyncEstado::error:
        v.texto = QString(QStringLiteral("Error al sincronizar: ") + s.error.value_or(QString()));
        v.color = AppColors::error;
        break;
    }
    const QString rechazadas = fallidas == 1
            ? QStringLiteral("1 operación rechazada por el servicio")
            : QStringLiteral("%1 operaciones rechazadas por el servicio").arg(fallidas);
    // Operations still waiting are not synchronised yet, whatever the last run said (one added
    // since, or another copy of the program holding the store's sending turn): the next run sends them.
    if (pendientes > 0 && s.estado == SyncEstado::sincronizado) {
        v.texto = QStringLiteral("Sincronizando...");
        v.color = AppColors::warning;
    }
    // Comes after the waiting case so that refused operations win. "sincronizado" with 2 waiting
    // and 1 refused gives the error text and colour, and the tooltip still adds a line for the 2
    // waiting.
    if (fallidas > 0 && s.estado == SyncEstado::sincronizado) {
        v.texto = QString(QStringLiteral("Error al sincronizar: ") + rechazadas);
        v.color = AppColors::error;
    }
    v.tooltip = v.texto;
    if (pendientes != 0)
        v.tooltip += QString(u'\n' + cantidadDeOperaciones(pendientes)
                             + QStringLiteral(" sin sincronizar"));
    // Under "sincronizado" the refused count is already in the tooltip's first line, so it is
    // added only for the other states; with 3 refused and no connection it becomes a line below
    // "Sin conexión".
    if (fallidas > 0 && s.estado != SyncEstado::sincronizado)
        v.tooltip += QString(u'\n' + rechazadas);
    v.cantidad = pendientes > 0 ? pendientes : 0;
    return v;
}

void SyncStatusIndicator::mostrar()
{
    // Without a container the counts were never read, so they are taken as 0.
    vista_ = vistaDe(estado_, pendientes_ ? pendientes_->valor() : 0, fallidas_ ? fallidas_->valor() : 0);
    // Punto is local to this source, so the header can only hold a QWidget; the cast holds because
    // the constructor puts nothing else there.
    static_cast<Punto *>(punto_)->setColor(vista_.color);
    cantidad_->setVisible(vista_.cantidad > 0);
    cantidad_->setText(QString::number(vista_.cantidad));
    setToolTip(vista_.tooltip);
}
