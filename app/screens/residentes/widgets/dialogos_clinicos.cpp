#include "screens/residentes/widgets/dialogos_clinicos.h"

#include "core/widgets/campos.h"
#include "core/widgets/dialogo.h"
#include "core/widgets/dialogos.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton *botonDialogo(const QString &texto, const QString &clase, const char *nombre, QWidget *padre)
{
    auto *b = new QPushButton(texto, padre);
    b->setObjectName(QLatin1String(nombre));
    b->setProperty("class", clase);
    b->setAutoDefault(false);
    return b;
}

// Shows `d` window-modal, focuses `foco` and waits; true when accepted. The dialog goes afterwards.
QCoro::Task<bool> mostrar(QPointer<QDialog> d, QWidget *foco)
{
    const int r = co_await abrirDialogo(d, foco);
    co_return d && r == QDialog::Accepted;
}

// The dialog's column with its title; `fin` adds the two answers below what the caller put in.
QVBoxLayout *marco(QDialog *d, const QString &titulo, const char *nombre, int ancho)
{
    d->setObjectName(QLatin1String(nombre));
    d->setWindowTitle(titulo);
    d->setMinimumWidth(ancho);
    auto *col = new QVBoxLayout(d);
    col->setContentsMargins(24, 20, 24, 16);
    col->setSpacing(12);
    col->addWidget(dialogos::titulo(titulo, d));
    return col;
}

void fin(QDialog *d, QVBoxLayout *col, const QString &no, const QString &si, const QString &claseSi)
{
    auto *fila = new QHBoxLayout;
    fila->addStretch(1);
    auto *volver = botonDialogo(no, QStringLiteral("text"), "dialogoCancelar", d);
    QObject::connect(volver, &QPushButton::clicked, d, &QDialog::reject);
    auto *ok = botonDialogo(si, claseSi, "dialogoConfirmar", d);
    QObject::connect(ok, &QPushButton::clicked, d, &QDialog::accept);
    fila->addWidget(volver);
    fila->addWidget(ok);
    col->addLayout(fila);
}

} // namespace

void ponerAyuda(CampoTexto *campo, const QString &ayuda)
{
    if (auto *linea = qobject_cast<QLineEdit *>(campo->editor()))
        linea->setPlaceholderText(ayuda);
    else if (auto *area = qobject_cast<QPlainTextEdit *>(campo->editor()))
        area->setPlaceholderText(ayuda);
}

DialogoTexto::DialogoTexto(const QString &titulo, const QString &etiqueta, const QString &ayuda,
                           const QString &accion, QWidget *parent)
    : QDialog(parent)
{
    QVBoxLayout *col = marco(this, titulo, "dialogoTexto", 400);
    campo_ = new CampoTexto(etiqueta);
    campo_->setObjectName(QStringLiteral("campoDialogo"));
    if (!ayuda.isEmpty())
        ponerAyuda(campo_, ayuda);
    col->addWidget(campo_);
    fin(this, col, QStringLiteral("Cancelar"), accion, QStringLiteral("primary"));
}

QCoro::Task<std::optional<QString>> DialogoTexto::pedir(QWidget *parent, QString titulo, QString etiqueta,
                                                        QString ayuda, QString accion)
{
    QPointer<DialogoTexto> d = new DialogoTexto(titulo, etiqueta, ayuda, accion, dialogos::ventana(parent));
    const bool ok = co_await mostrar(d.data(), d->campo_->editor());
    std::optional<QString> r = ok && d ? std::optional<QString>(d->campo_->text()) : std::nullopt;
    if (d)
        d->deleteLater();
    co_return r;
}

DialogoConfirmar::DialogoConfirmar(const QString &titulo, const QString &texto, const QString &no,
                                   const QString &si, QWidget *parent)
    : QDialog(parent)
{
    QVBoxLayout *col = marco(this, titulo, "dialogoConfirmar", 380);
    auto *t = new QLabel(texto);
    t->setObjectName(QStringLiteral("dialogoTexto"));
    t->setTextFormat(Qt::PlainText);
    t->setWordWrap(true);
    col->addWidget(t);
    fin(this, col, no, si, QStringLiteral("text"));
}

QCoro::Task<bool> DialogoConfirmar::pedir(QWidget *parent, QString titulo, QString texto, QString no, QString si)
{
    QPointer<DialogoConfirmar> d = new DialogoConfirmar(titulo, texto, no, si, dialogos::ventana(parent));
    const bool ok = co_await mostrar(d.data(), nullptr);
    if (d)
        d->deleteLater();
    co_return ok;
}
