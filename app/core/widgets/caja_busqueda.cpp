/*
 * Turns typing into searches of which the latest one counts, and offers a form box that asks for
 * such a search. A text change goes to pausa_, whose end calls buscarYa(); that numbers the search
 * with ronda_, awaits consultar() and then checks vigente() before it touches the spinner or
 * reports a failure. Emptying the text or starting a newer search raises ronda_, which makes older
 * replies stale. CampoElegir is independent of this: it paints itself and turns clicks and keys
 * into elegir().
 */
#include "core/widgets/caja_busqueda.h"

#include "core/async.h"
#include "core/logging.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/accion_guardar.h"
#include "core/widgets/iconos.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/spinner.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

// ---- CajaBusquedaBase

CajaBusquedaBase::CajaBusquedaBase(const Opciones &opciones, QWidget *parent)
    : QFrame(parent), opciones_(opciones), pausa_(kPausaBusqueda)
{
    setObjectName(opciones.nombre + QStringLiteral("Marco"));
    AppTheme::darRol(this, QStringLiteral("cajaCampo"));
    auto *fila = new QHBoxLayout(this);
    fila->setContentsMargins(opciones.margenes);
    campo_ = new QLineEdit(this);
    campo_->setObjectName(opciones.nombre + QStringLiteral("Campo"));
    campo_->setFrame(false);
    campo_->setPlaceholderText(opciones.textoAyuda);
    ponerLupa(campo_, 22);
    if (opciones.tamanoLetra > 0) {
        QFont f = campo_->font();
        f.setPixelSize(opciones.tamanoLetra);
        campo_->setFont(f);
    }
    // textChanged also fires for setText() from code, so filling the field by program starts the
    // pause too.
    connect(campo_, &QLineEdit::textChanged, this, &CajaBusquedaBase::cambio);
    fila->addWidget(campo_, 1);
    spinner_ = new Spinner(QColor::fromRgba(AppColors::purple), 16, 2, this);
    spinner_->setObjectName(opciones.nombre + QStringLiteral("Spinner"));
    spinner_->hide();
    fila->addWidget(spinner_);
    setFocusProxy(campo_);
}

void CajaBusquedaBase::cerrar()
{
    // The flag stops later text changes and makes vigente() false for a search under way; nothing
    // sets it back, so a closed box stays closed.
    cerrado_ = true;
    pausa_.cancelar();
}

void CajaBusquedaBase::cambio(const QString &texto)
{
    if (cerrado_)
        return;
    // The pause can end after the box is gone, so the search callback checks this pointer before
    // using it.
    QPointer<CajaBusquedaBase> self(this);
    pausa_.cambio(
            this, texto,
            [this]() {
                ++ronda_; // a search still under way no longer counts
                cargando_ = false;
                spinner_->hide();
                vaciar();
            },
            [self](QString t) -> QCoro::Task<> {
                if (self)
                    co_await self->buscarYa(std::move(t));
            });
}

QCoro::Task<bool> CajaBusquedaBase::buscarYa(QString texto)
{
    // A direct call, such as one made on Enter, drops the pending pause so that the same text is
    // not searched a second time.
    pausa_.cancelar();
    if (cerrado_ || texto.trimmed().isEmpty())
        co_return false;
    QPointer<CajaBusquedaBase> self(this);
    // If search 1 is waiting when search 2 starts, ronda_ is 2 by the time reply 1 arrives; 1 no
    // longer matches and its result is dropped.
    const int ronda = ++ronda_;
    cargando_ = true;
    spinner_->show();
    std::exception_ptr fallo;
    try {
        QCoro::Task<> consulta = consultar(std::move(texto), ronda);
        co_await std::move(consulta);
    } catch (...) {
        // A handler cannot contain co_await, and the failure must pass the same check as a reply,
        // so it is kept and dealt with below.
        fallo = std::current_exception();
    }
    // The pointer is tested first because the members may be gone. A superseded search leaves the
    // spinner alone, since it now belongs to the newer one.
    if (!self || !self->vigente(ronda))
        co_return false;
    self->cargando_ = false;
    self->spinner_->hide();
    if (fallo) {
        const QString mensaje = self->opciones_.textoFallo + AccionGuardar::textoDeError(fallo, QString());
        qCWarning(lcUi) << "Búsqueda fallida en" << self->objectName() << ":" << mensaje;
        SnackBar::showMessage(self, mensaje);
        co_return false;
    }
    co_return true;
}

// ---- CampoElegir

CampoElegir::CampoElegir(const QString &etiqueta, const QString &nombre, QWidget *parent) : QWidget(parent)
{
    setObjectName(nombre + QStringLiteral("Field"));
    setCursor(Qt::PointingHandCursor);
    // A plain QWidget takes no focus by default; without this policy Space and Enter would not
    // reach keyPressEvent().
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(etiqueta);
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(12, 8, 8, 8);
    columna->setSpacing(0);
    auto *titulo = new QLabel(etiqueta, this);
    titulo->setProperty("secondary", true);
    columna->addWidget(titulo);
    auto *fila = new QHBoxLayout;
    nombre_ = new QLabel(this);
    nombre_->setObjectName(nombre + QStringLiteral("Nombre"));
    QFont f = nombre_->font();
    f.setPixelSize(16);
    nombre_->setFont(f);
    fila->addWidget(nombre_, 1);
    lupa_ = new QLabel(this);
    lupa_->setPixmap(iconoPixmap(QStringLiteral("search"), QColor::fromRgba(AppColors::muted), 22,
                                 devicePixelRatioF()));
    fila->addWidget(lupa_);
    columna->addLayout(fila);
}

void CampoElegir::setTexto(const QString &texto)
{
    nombre_->setText(texto);
    setAccessibleDescription(texto);
}

void CampoElegir::agregarAlFinal(QWidget *widget)
{
    // Relies on the constructor's order: item 0 of the column is the label and item 1 is the row.
    // Anything inserted between them would make this cast wrong.
    auto *fila = static_cast<QHBoxLayout *>(static_cast<QVBoxLayout *>(layout())->itemAt(1)->layout());
    fila->addWidget(widget);
}

void CampoElegir::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // paintEvent() picks the background by isEnabled(), so the change needs a repaint.
    if (event->type() == QEvent::EnabledChange)
        update();
}

void CampoElegir::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    // Releasing outside the box cancels the click, as with a button.
    if (isEnabled() && rect().contains(event->position().toPoint()))
        Q_EMIT elegir();
}

void CampoElegir::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (isEnabled())
            Q_EMIT elegir();
        // Returning without the base call keeps the key here; QWidget would pass it on to the
        // parent, where Enter can press a dialog's default button.
        return;
    }
    QWidget::keyPressEvent(event);
}

void CampoElegir::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor::fromRgba(hasFocus() ? AppColors::purple : AppColors::muted), 1));
    p.setBrush(QColor::fromRgba(isEnabled() ? AppColors::white : AppColors::page));
    // The half-pixel inset centres the 1-pixel pen on the pixels: a box 100 wide is outlined from
    // 0.5 to 99.5, sharp and not cut at the edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}
