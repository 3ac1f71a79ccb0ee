#include "screens/articulos/widgets/no_encontrados_dialog.h"

#include "core/async.h"
#include "core/platform/app_services.h"
#include "core/segundo_plano.h"
#include "core/theme/app_colors.h"
#include "core/widgets/accion_guardar.h"
#include "core/widgets/iconos.h"
#include "core/widgets/snack_bar.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// An entry as one short line: controls as blanks, cut with "…" past the length shown.
QString entradaMostrada(const QString &entrada)
{
    const bool larga = entrada.size() > NoEncontradosDialog::kLargoMostrado;
    QString t = larga ? entrada.left(NoEncontradosDialog::kLargoMostrado - 1) : entrada;
    for (QChar &c : t) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    return larga ? t + QChar(0x2026) : t;
}

bool esMostrable(const QString &entrada)
{
    return entradaMostrada(entrada) == entrada;
}

// The whole list as the file keeps it: one entry a line.
QString listaEntera(const QStringList &lista)
{
    return lista.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace

QString NoEncontradosDialog::resumen(qint64 actualizados, const QStringList &noEncontrados)
{
    if (noEncontrados.isEmpty())
        return QString::number(actualizados) + QStringLiteral(" artículos actualizados");
    QStringList nombrados;
    for (qsizetype i = 0; i < noEncontrados.size() && i < kMostrados; ++i)
        nombrados << entradaMostrada(noEncontrados.at(i));
    QString texto = QString::number(actualizados) + QStringLiteral(" actualizados · ")
            + QString::number(noEncontrados.size()) + QStringLiteral(" no encontrados: ")
            + nombrados.join(QStringLiteral(", "));
    if (noEncontrados.size() > kMostrados)
        texto += QStringLiteral(" y ") + QString::number(noEncontrados.size() - kMostrados)
                + QStringLiteral(" más");
    return texto;
}

bool NoEncontradosDialog::cabeEnElResumen(const QStringList &noEncontrados)
{
    return noEncontrados.size() <= kMostrados
            && std::all_of(noEncontrados.cbegin(), noEncontrados.cend(), esMostrable);
}

NoEncontradosDialog::NoEncontradosDialog(qint64 actualizados, QStringList noEncontrados, QWidget *parent)
    : MarcoDialogo(QStringLiteral("Importación terminada"), parent), noEncontrados_(std::move(noEncontrados)),
      texto_(new QLabel)
{
    setObjectName(QStringLiteral("noEncontradosDialog"));
    setFixedWidth(480);
    texto_->setObjectName(QStringLiteral("noEncontradosTexto"));
    texto_->setTextFormat(Qt::PlainText);
    texto_->setWordWrap(true);
    texto_->setText(resumen(actualizados, noEncontrados_) + QLatin1Char('.'));
    cuerpo()->addWidget(texto_);
    auto *ayuda = new QLabel(QStringLiteral("Copiá o guardá la lista entera para revisar esos códigos."));
    ayuda->setWordWrap(true);
    ayuda->setProperty("secondary", true);
    cuerpo()->addWidget(ayuda);
    const QList<QPushButton *> botones
            = acciones({{QStringLiteral("Copiar lista"), Otra, "noEncontradosCopiar"},
                        {QStringLiteral("Guardar lista"), Otra, "noEncontradosGuardar"},
                        {QStringLiteral("Listo"), Primaria, "noEncontradosListo"}});
    copiar_ = botones.value(0);
    guardar_ = botones.value(1);
    copiar_->setIcon(
            QIcon(iconoPixmap(QStringLiteral("content_copy"), QColor::fromRgba(AppColors::purple), 18)));
    guardar_->setIcon(QIcon(iconoPixmap(QStringLiteral("save"), QColor::fromRgba(AppColors::purple), 18)));
    connect(copiar_, &QPushButton::clicked, this, &NoEncontradosDialog::copiar);
    connect(guardar_, &QPushButton::clicked, this, &NoEncontradosDialog::guardar);
}

// The list is joined off the window's thread: it can hold hundreds of thousands of entries.
void NoEncontradosDialog::copiar()
{
    QPointer<NoEncontradosDialog> self(this);
    launch(this, [self, lista = noEncontrados_]() -> QCoro::Task<> {
        QCoro::Task<QString> unida = enSegundoPlano([lista]() { return listaEntera(lista); });
        const QString texto = co_await std::move(unida);
        if (!self)
            co_return;
        QGuiApplication::clipboard()->setText(texto);
        SnackBar::showMessage(self, QStringLiteral("Lista copiada"));
    });
}

void NoEncontradosDialog::guardar()
{
    QPointer<NoEncontradosDialog> self(this);
    launch(this, [self, lista = noEncontrados_]() -> QCoro::Task<> {
        std::optional<QString> ruta;
        std::exception_ptr fallo;
        try {
            QCoro::Task<QByteArray> unida = enSegundoPlano([lista]() { return listaEntera(lista).toUtf8(); });
            const QByteArray bytes = co_await std::move(unida);
            QCoro::Task<std::optional<QString>> guardado = appservices::fileSelector().saveFile(
                    QStringLiteral("Guardar artículos no encontrados"), QStringLiteral("no_encontrados.txt"),
                    {QStringLiteral("txt")}, bytes);
            ruta = co_await std::move(guardado);
        } catch (...) {
            fallo = std::current_exception();
        }
        if (!self)
            co_return;
        if (fallo)
            SnackBar::showMessage(
                    self, QStringLiteral("No se pudo guardar: ") + AccionGuardar::textoDeError(fallo, {}));
        else if (ruta)
            SnackBar::showMessage(self, QStringLiteral("Guardado en ") + *ruta);
    });
}
