#include "core/widgets/dialogo.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/accesible.h"
#include "core/widgets/espera_dialogo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

QCoro::Task<int> abrirDialogo(QDialog *dialogo, QWidget *foco)
{
    QPointer<QDialog> d(dialogo);
    if (!d)
        co_return QDialog::Rejected;
    QPointer<QWidget> f(foco ? foco : d->focusProxy());
    nombrarControles(d);
    d->setWindowModality(Qt::WindowModal);
    d->show();
    if (f) {
        f->setFocus(Qt::OtherFocusReason);
        // The window manager may activate the dialog after show() returns and hand the focus to its
        // default button: put it back on the field once the dialog is active.
        QTimer::singleShot(0, f, [f]() {
            if (f && f->window()->isActiveWindow())
                f->setFocus(Qt::OtherFocusReason);
        });
    }
    const int resultado = co_await EsperaDialogo(d);
    co_return resultado;
}

void enmarcar(QDialog *dialogo)
{
    dialogo->setAttribute(Qt::WA_StyledBackground, true);
    AppTheme::darRol(dialogo, QStringLiteral("marcoDialogo"));
}

MarcoDialogo::MarcoDialogo(const QString &titulo, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("marcoDialogo"));
    setWindowTitle(titulo);
    enmarcar(this);
    columna_ = new QVBoxLayout(this);
    columna_->setContentsMargins(24, 20, 24, 16);
    columna_->setSpacing(12);
    titulo_ = new QLabel(titulo);
    AppTheme::darRol(titulo_, QStringLiteral("tituloDialogo"));
    titulo_->setObjectName(QStringLiteral("dialogoTitulo"));
    titulo_->setWordWrap(true);
    columna_->addWidget(titulo_);
    cuerpo_ = new QVBoxLayout;
    cuerpo_->setSpacing(12);
    columna_->addLayout(cuerpo_, 1);
}

bool MarcoDialogo::event(QEvent *evento)
{
    const bool hecho = QDialog::event(evento);
    // A window is not made taller when its content needs more height at its width (a text that
    // wraps onto another line, a page of a stack that is taller): the frame grows to show it all.
    if (evento->type() == QEvent::LayoutRequest && isVisible() && columna_->hasHeightForWidth()) {
        const int alto = columna_->totalHeightForWidth(width());
        if (alto > height())
            resize(width(), alto);
    }
    return hecho;
}

QList<QPushButton *> MarcoDialogo::acciones(const QList<Accion> &acciones)
{
    auto *fila = new QHBoxLayout;
    fila->setSpacing(8);
    fila->addStretch(1);
    QList<QPushButton *> botones;
    for (const Accion &a : acciones) {
        auto *b = new QPushButton(a.texto, this);
        b->setAutoDefault(false);
        if (a.nombre)
            b->setObjectName(QLatin1String(a.nombre));
        switch (a.rol) {
        case Cancelar:
            b->setProperty("class", "text");
            connect(b, &QPushButton::clicked, this, &QDialog::reject);
            break;
        case Primaria:
            b->setProperty("class", "primary");
            b->setDefault(true);
            connect(b, &QPushButton::clicked, this, &QDialog::accept);
            primaria_ = b;
            break;
        case Otra:
            b->setProperty("class", "outlined");
            break;
        case Confirmar:
            b->setProperty("class", "primary");
            b->setDefault(true);
            primaria_ = b;
            break;
        }
        fila->addWidget(b);
        botones.append(b);
    }
    columna_->addLayout(fila);
    return botones;
}

namespace {

QCoro::Task<bool> esperarPregunta(QDialog *d, QWidget *foco)
{
    const int r = co_await abrirDialogo(d, foco);
    co_return r == QDialog::Accepted;
}

// A question's frame: the title, the text and no actions yet. Built before anything is awaited, so
// the coroutine that waits takes only the dialog.
MarcoDialogo *nuevaPregunta(QWidget *parent, const QString &titulo, const QString &texto, int ancho)
{
    auto *d = new MarcoDialogo(titulo, parent);
    d->setAttribute(Qt::WA_DeleteOnClose);
    auto *t = new QLabel(texto);
    t->setObjectName(QStringLiteral("dialogoTexto"));
    t->setTextFormat(Qt::PlainText);
    t->setWordWrap(true);
    d->cuerpo()->addWidget(t);
    d->setMinimumWidth(ancho);
    return d;
}

} // namespace

QCoro::Task<bool> confirmar(QWidget *parent, QString titulo, QString texto, QString si, QString no)
{
    auto *d = nuevaPregunta(parent, titulo, texto, 380);
    const QList<QPushButton *> botones
            = d->acciones({{no, MarcoDialogo::Cancelar, "no"}, {si, MarcoDialogo::Primaria, "si"}});
    // A delete is never the default: Enter on the question does not confirm it.
    botones.last()->setDefault(false);
    return esperarPregunta(d, botones.first());
}

QCoro::Task<bool> preguntar(QWidget *parent, QString titulo, QString texto, QString confirmar)
{
    auto *d = nuevaPregunta(parent ? parent->window() : nullptr, titulo, texto, 400);
    d->setObjectName(QStringLiteral("dialogoPregunta"));
    d->acciones({{QStringLiteral("Cancelar"), MarcoDialogo::Cancelar, "cancelar"},
                 {confirmar, MarcoDialogo::Primaria, "confirmar"}});
    d->setFocusProxy(d->primaria());
    return esperarPregunta(d, nullptr);
}
