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
    QPointer<QDialog> d = new QDialog(parent ? parent->window() : nullptr);
    d->setObjectName(QStringLiteral("dialogoSuspender"));
    const QString titulo = QStringLiteral("¿Suspender ") + medicamento + QStringLiteral("?");
    d->setWindowTitle(titulo);
    auto *col = new QVBoxLayout(d);
    col->setContentsMargins(24, 20, 24, 16);
    col->setSpacing(12);
    auto *t = new QLabel(titulo);
    t->setTextFormat(Qt::PlainText);
    t->setWordWrap(true);
    AppTheme::darRol(t, QStringLiteral("tituloDialogo"));
    col->addWidget(t);
    auto *c = new QLabel(QStringLiteral("Deja de figurar en la medicación del día desde hoy. Queda en la historia."));
    c->setWordWrap(true);
    col->addWidget(c);
    auto *fila = new QHBoxLayout;
    fila->addStretch(1);
    auto *volver = new QPushButton(QStringLiteral("Volver"));
    volver->setObjectName(QStringLiteral("volver"));
    volver->setProperty("class", QStringLiteral("text"));
    auto *suspender = new QPushButton(QStringLiteral("Suspender"));
    suspender->setObjectName(QStringLiteral("confirmarSuspender"));
    suspender->setProperty("class", QStringLiteral("primary"));
    for (QPushButton *b : {volver, suspender}) {
        b->setAutoDefault(false);
        fila->addWidget(b);
    }
    col->addLayout(fila);
    QObject::connect(volver, &QPushButton::clicked, d, &QDialog::reject);
    QObject::connect(suspender, &QPushButton::clicked, d, &QDialog::accept);
    d->setMinimumWidth(380);
    const int r = co_await abrirDialogo(d);
    if (d)
        d->deleteLater();
    co_return r == QDialog::Accepted;
}
