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

QCoro::Task<bool> confirmarSuspension(QWidget *parent, QString medicamento)
{
    QPointer<MarcoDialogo> d = new MarcoDialogo(QStringLiteral("¿Suspender ") + medicamento + QStringLiteral("?"),
                                                parent ? parent->window() : nullptr);
    d->setObjectName(QStringLiteral("dialogoSuspender"));
    d->titulo()->setTextFormat(Qt::PlainText);
    auto *c = new QLabel(QStringLiteral("Deja de figurar en la medicación del día desde hoy. Queda en la historia."));
    c->setWordWrap(true);
    d->cuerpo()->addWidget(c);
    d->acciones({{QStringLiteral("Volver"), MarcoDialogo::Cancelar, "volver"},
                 {QStringLiteral("Suspender"), MarcoDialogo::Primaria, "confirmarSuspender"}});
    d->primaria()->setDefault(false);
    d->setMinimumWidth(380);
    const int r = co_await abrirDialogo(d);
    if (d)
        d->deleteLater();
    co_return r == QDialog::Accepted;
}
