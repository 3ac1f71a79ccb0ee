/*
 * Supplies the building blocks of forms: a text field, a date field, a read-only value and helpers
 * that label or align controls. CampoTexto hides whether it holds a line editor or a growing area,
 * and relays the edits of both as textChanged, which also clears its error. CampoFecha does not
 * change its own value when the user picks or clears a date: it calls alCambiar_ and waits for the
 * owner to call setValor(). Dato hides itself when it has nothing to show.
 */
#include "core/widgets/campos.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/formato.h"
#include "core/theme/app_colors.h"
#include "core/widgets/dialogo.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtMath>

namespace {

// The bottom margin in pixels shared by CampoTexto and CampoFecha, so that stacked fields keep the
// same gap.
constexpr int kEspacioDebajo = 14;

// Hints for input methods such as on-screen keyboards. They do not validate: a physical keyboard
// can still type other characters.
Qt::InputMethodHints pistas(Teclado teclado)
{
    switch (teclado) {
    case Teclado::Numero:
        return Qt::ImhFormattedNumbersOnly;
    case Teclado::Telefono:
        return Qt::ImhDialableCharactersOnly;
    case Teclado::Email:
        return Qt::ImhEmailCharactersOnly;
    case Teclado::Multilinea:
        return Qt::ImhMultiLine;
    case Teclado::Texto:
        break;
    }
    return Qt::ImhNone;
}

QLabel *etiquetaDe(const QString &texto, const char *nombre, QWidget *parent)
{
    auto *l = new QLabel(texto, parent);
    l->setObjectName(QLatin1String(nombre));
    return l;
}

// A small calendar drawn in the text colour, so that no image file is needed.
QPixmap iconoCalendario(const QColor &color, int lado, qreal escala)
{
    // The pixmap is allocated in device pixels and painted in logical ones: side 16 at scale 2
    // gives 32 x 32 pixels, still drawn as 16 x 16.
    QPixmap p(QSize(lado, lado) * escala);
    p.setDevicePixelRatio(escala);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    // The drawing is laid out on a 16-unit grid. For a side of 24 one unit is 1.5 pixels, so the
    // frame starts at x = 3.
    const qreal u = lado / 16.0;
    g.setPen(QPen(color, 1.4 * u));
    g.setBrush(Qt::NoBrush);
    g.drawRoundedRect(QRectF(2 * u, 3.5 * u, 12 * u, 10.5 * u), 1.5 * u, 1.5 * u);
    g.drawLine(QPointF(2 * u, 6.5 * u), QPointF(14 * u, 6.5 * u));
    g.drawLine(QPointF(5 * u, 2 * u), QPointF(5 * u, 4.5 * u));
    g.drawLine(QPointF(11 * u, 2 * u), QPointF(11 * u, 4.5 * u));
    g.setPen(Qt::NoPen);
    g.setBrush(color);
    // Six day marks in two rows of three: the columns start at 4.2, 7.2 and 10.2 units and the
    // rows at 8.3 and 10.9, all inside the frame.
    for (int fila = 0; fila < 2; ++fila)
        for (int col = 0; col < 3; ++col)
            g.drawRect(QRectF((4.2 + col * 3) * u, (8.3 + fila * 2.6) * u, 1.6 * u, 1.4 * u));
    return p;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// CampoTexto

CampoTexto::CampoTexto(const QString &etiqueta, Opciones opciones, QWidget *parent) : QWidget(parent)
{
    // Zero or negative counts become one line. One line stays at one, while a request for 3 gives
    // an area that grows from 3 to 7.
    minimas_ = qMax(1, opciones.lineas);
    maximas_ = minimas_ == 1 ? 1 : minimas_ + 4;
    visibles_ = minimas_;
    // An explicit keyboard wins; otherwise two lines or more take the multi-line hint.
    teclado_ = opciones.teclado.value_or(minimas_ >= 2 ? Teclado::Multilinea : Teclado::Texto);

    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, kEspacioDebajo);
    columna->setSpacing(4);
    QLabel *titulo = etiquetaDe(etiqueta, "campoEtiqueta", this);
    columna->addWidget(titulo);

    auto *fila = new QHBoxLayout;
    fila->setSpacing(6);
    // Just one of linea_ and area_ is created; text(), setText() and editor() tell them apart by
    // testing linea_.
    if (minimas_ == 1) {
        linea_ = new QLineEdit(this);
        linea_->setInputMethodHints(pistas(teclado_));
        connect(linea_, &QLineEdit::textChanged, this, &CampoTexto::textChanged);
        fila->addWidget(linea_);
        setFocusProxy(linea_);
    } else {
        area_ = new QPlainTextEdit(this);
        area_->setInputMethodHints(pistas(teclado_));
        // Tab goes to the next field instead of inserting a tab character, so the keyboard can
        // leave the area.
        area_->setTabChangesFocus(true);
        area_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(area_, &QPlainTextEdit::textChanged, this, [this]() {
            // The height is adjusted before the signal goes out, so listeners find the field at
            // its new size.
            ajustarAltura();
            Q_EMIT textChanged(area_->toPlainText());
        });
        fila->addWidget(area_);
        setFocusProxy(area_);
        // No edit has happened yet, so this first call gives the empty area its minimum height.
        ajustarAltura();
    }
    if (!opciones.sufijo.isEmpty())
        fila->addWidget(etiquetaDe(opciones.sufijo, "campoSufijo", this));
    columna->addLayout(fila);

    if (!opciones.ayuda.isEmpty()) {
        auto *ayuda = etiquetaDe(opciones.ayuda, "campoAyuda", this);
        ayuda->setWordWrap(true);
        columna->addWidget(ayuda);
    }
    error_ = lineaRoja(QStringLiteral("campoError"));
    columna->addWidget(error_);

    // Needs linea_ or area_ to exist already, as editor() returns one of them.
    editor()->setAccessibleName(etiqueta);
    titulo->setBuddy(editor());
    // A message is about what was typed: the first edit takes it away.
    connect(this, &CampoTexto::textChanged, this, [this]() { setErrorText(std::nullopt); });
}

void CampoTexto::setErrorText(const std::optional<QString> &error)
{
    // An empty message counts as no error, just like nullopt.
    const bool hay = error && !error->isEmpty();
    error_->setText(hay ? *error : QString());
    error_->setVisible(hay);
    editor()->setProperty("error", hay);
    // The reason becomes the editor's description, so that a screen reader can give it along with
    // the field.
    editor()->setAccessibleDescription(hay ? *error : QString());
}

std::optional<QString> CampoTexto::errorText() const
{
    // Asks whether the label would show if this field were visible, so the answer is right even
    // before the window opens.
    return error_->isVisibleTo(const_cast<CampoTexto *>(this)) ? std::optional(error_->text()) : std::nullopt;
}

QString CampoTexto::text() const
{
    return linea_ ? linea_->text() : area_->toPlainText();
}

// A changed text emits textChanged, which clears the error: code that sets both must set the text
// first and the error after it.
void CampoTexto::setText(const QString &texto)
{
    if (linea_)
        linea_->setText(texto);
    else
        area_->setPlainText(texto);
}

QWidget *CampoTexto::editor() const
{
    // The cast gives both branches a common type, as the two editor classes do not convert to each
    // other.
    return linea_ ? static_cast<QWidget *>(linea_) : area_;
}

// Grows the multi-line editor with its text, between the minimum and maximum number of lines; past
// the maximum it scrolls.
void CampoTexto::ajustarAltura()
{
    int lineas = 0;
    for (QTextBlock b = area_->document()->begin(); b.isValid(); b = b.next()) {
        const QTextLayout *layout = b.layout();
        // lineCount() includes wrapped lines, and a block not laid out yet counts as one. Two
        // paragraphs, one of them wrapped into four lines, make five.
        lineas += (layout && layout->lineCount() > 0) ? layout->lineCount() : 1;
    }
    visibles_ = qBound(minimas_, lineas, maximas_);
    const QMargins m = area_->contentsMargins();
    // Text lines plus the document margin above and below plus the widget's margins: 3 lines of
    // 17, a document margin of 4 and widget margins of 1 and 1 give 51 + 8 + 2 = 61 pixels.
    const int alto = visibles_ * area_->fontMetrics().lineSpacing()
            + qCeil(2 * area_->document()->documentMargin()) + m.top() + m.bottom();
    area_->setFixedHeight(alto);
}

// ---------------------------------------------------------------------------------------------
// CampoFecha

CampoFecha::CampoFecha(const QString &etiqueta, std::optional<QDate> valor, AlCambiar alCambiar,
                       std::optional<QDate> primerDia, std::optional<QDate> ultimoDia, QWidget *parent)
    : QWidget(parent), alCambiar_(std::move(alCambiar)), primerDia_(primerDia), ultimoDia_(ultimoDia)
{
    // A plain widget would not take the focus, and the keys that open the picker would not arrive.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // A field of its own kind: named by its label, and a field where a page opens.
    setAccessibleName(etiqueta);
    setProperty("campo", true);

    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, kEspacioDebajo);
    columna->setSpacing(4);
    columna->addWidget(etiquetaDe(etiqueta, "campoEtiqueta", this));

    auto *caja = new QFrame(this);
    caja->setObjectName(QStringLiteral("campoFechaCaja"));
    caja->setFrameShape(QFrame::StyledPanel);
    auto *fila = new QHBoxLayout(caja);
    fila->setContentsMargins(8, 4, 4, 4);
    valorTexto_ = etiquetaDe(QString(), "campoFechaValor", caja);
    fila->addWidget(valorTexto_, 1);

    icono_ = etiquetaDe(QString(), "campoFechaIcono", caja);
    icono_->setPixmap(iconoCalendario(palette().color(QPalette::Text), 16, devicePixelRatioF()));
    fila->addWidget(icono_);

    quitar_ = new QToolButton(caja);
    quitar_->setObjectName(QStringLiteral("campoFechaQuitar"));
    quitar_->setToolTip(QStringLiteral("Quitar fecha"));
    quitar_->setAccessibleName(QStringLiteral("Quitar fecha"));
    quitar_->setIcon(style()->standardIcon(QStyle::SP_LineEditClearButton));
    quitar_->setAutoRaise(true);
    quitar_->setCursor(Qt::ArrowCursor);
    // Only reports the wish to clear: valor_ and the text stay until the owner answers with
    // setValor().
    connect(quitar_, &QToolButton::clicked, this, [this]() {
        if (alCambiar_)
            alCambiar_(std::nullopt);
    });
    fila->addWidget(quitar_);
    columna->addWidget(caja);

    valor_ = valor;
    mostrar();
}

// Does not call alCambiar_, so the owner can use it inside that callback without starting a loop.
void CampoFecha::setValor(std::optional<QDate> valor)
{
    valor_ = valor;
    mostrar();
}

void CampoFecha::mostrar()
{
    valorTexto_->setText(textoMostrado());
    // The box is blank without a date, so a screen reader is told so in words.
    setAccessibleDescription(valor_ ? textoMostrado() : QStringLiteral("Sin fecha"));
    // The calendar icon and the clear button take turns: the first without a date, the second with
    // one.
    icono_->setVisible(!valor_);
    quitar_->setVisible(valor_.has_value());
}

QString CampoFecha::textoMostrado() const
{
    return valor_ ? fechaCorta(*valor_) : QString();
}

QDate CampoFecha::primerDiaElegible() const
{
    return primerDia_.value_or(QDate(1990, 1, 1));
}

QDate CampoFecha::ultimoDiaElegible() const
{
    // With no limit given, the last day is 1 January five years ahead: on any day of 2026 that is
    // 1/1/2031.
    return ultimoDia_.value_or(QDate(appClock().now().toLocalTime().date().year() + 5, 1, 1));
}

void CampoFecha::abrirSelector()
{
    // The picker is awaited while events keep running, so another click or key could arrive; the
    // flag keeps a second picker from opening.
    if (eligiendo_)
        return;
    eligiendo_ = true;
    const QDate inicial = valor_.value_or(appClock().now().toLocalTime().date());
    QPointer<CampoFecha> self(this);
    launch(this, [self, inicial]() -> QCoro::Task<> {
        const auto elegida
                = co_await elegirFecha(self, inicial, self->primerDiaElegible(), self->ultimoDiaElegible());
        // The field may have been destroyed while the picker was open; its members are out of
        // reach then.
        if (!self)
            co_return;
        // Reset before the callback, so that the owner may open the picker again from inside it.
        self->eligiendo_ = false;
        // A cancelled picker calls nothing, so it cannot be mistaken for clearing the date, which
        // is reported as nullopt.
        if (elegida && self->alCambiar_)
            self->alCambiar_(*elegida);
    });
}

QCoro::Task<std::optional<QDate>> CampoFecha::elegirFecha(QWidget *parent, QDate inicial, QDate primero,
                                                          QDate ultimo)
{
    QPointer<MarcoDialogo> dialogo
            = new MarcoDialogo(QStringLiteral("Seleccionar fecha"), parent ? parent->window() : nullptr);
    dialogo->setObjectName(QStringLiteral("selectorFecha"));

    auto *calendario = new QCalendarWidget(dialogo);
    calendario->setFirstDayOfWeek(Qt::Monday);
    calendario->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendario->setDateRange(primero, ultimo);
    // A date outside the range starts at the nearest limit: with a first day of 1/1/1990, an
    // initial date in 1985 selects 1/1/1990. qBound() needs `primero` to be no later than
    // `ultimo`.
    calendario->setSelectedDate(qBound(primero, inicial, ultimo));
    // Activating a day, by double click or Enter, accepts at once without going through "Aceptar".
    QObject::connect(calendario, &QCalendarWidget::activated, dialogo, &QDialog::accept);
    dialogo->cuerpo()->addWidget(calendario);
    dialogo->acciones({{QStringLiteral("Cancelar")}, {QStringLiteral("Aceptar"), MarcoDialogo::Primaria, "aceptarFecha"}});

    const int resultado = co_await abrirDialogo(dialogo);
    // The dialog can be destroyed along with its parent window during the wait, and the calendar
    // with it; that counts as no choice.
    if (!dialogo)
        co_return std::nullopt;
    const QDate elegida = calendario->selectedDate();
    dialogo->deleteLater();
    if (resultado != QDialog::Accepted || !elegida.isValid())
        co_return std::nullopt;
    co_return elegida;
}

void CampoFecha::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a left button released inside the field opens the picker; dragging out before letting
    // go cancels it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        abrirSelector();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void CampoFecha::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        abrirSelector();
        // The base handler is skipped so that Enter does not travel up to a dialog and press its
        // default button.
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

// ---------------------------------------------------------------------------------------------
// Dato

Dato::Dato(const QString &etiqueta, const std::optional<QString> &valor, QWidget *parent) : QWidget(parent)
{
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 12);
    columna->setSpacing(2);

    auto *titulo = etiquetaDe(etiqueta, "datoEtiqueta", this);
    QFont chica = titulo->font();
    chica.setPixelSize(12);
    titulo->setFont(chica);
    QPalette gris = titulo->palette();
    // Takes the palette's placeholder colour for the label, so that it looks fainter than the
    // value without fixing a colour here.
    gris.setColor(QPalette::WindowText, gris.color(QPalette::PlaceholderText));
    titulo->setPalette(gris);
    columna->addWidget(titulo);

    valor_ = etiquetaDe(QString(), "datoValor", this);
    QFont grande = valor_->font();
    grande.setPixelSize(15);
    valor_->setFont(grande);
    valor_->setWordWrap(true);
    valor_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    columna->addWidget(valor_);

    setValor(valor);
}

void Dato::setValor(const std::optional<QString> &valor)
{
    // A value of spaces counts as missing, but one that is shown keeps its own spaces.
    const bool hay = valor && !valor->trimmed().isEmpty();
    valor_->setText(hay ? *valor : QString());
    // A shown widget without a parent would open as a window of its own, so show() is kept for
    // when there is a parent.
    if (!hay)
        hide();
    else if (parentWidget())
        show();
    else
        setAttribute(Qt::WA_WState_ExplicitShowHide, false); // shown with the parent it gets later
}

QWidget *conEtiqueta(const QString &etiqueta, QWidget *control, const QString &ayuda)
{
    // Returned without a parent: the caller places it. The layout moves `control` into it, so the
    // control is destroyed with it.
    auto *w = new QWidget;
    auto *c = new QVBoxLayout(w);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(4);
    auto *l = new QLabel(etiqueta);
    l->setObjectName(QStringLiteral("campoEtiqueta"));
    c->addWidget(l);
    c->addWidget(control);
    // The label names the control for a screen reader (the label relation, which is all a combo box
    // is named by here) and takes the keyboard to it; a control that hands its focus to a part of
    // it (a search inside a picker) gets the name on that part, the one that takes the keys.
    l->setBuddy(control);
    QWidget *destino = control;
    // Follows the focus proxies to the last one, for instance from a search frame to the line
    // editor inside it; the second test stops at a widget that is its own proxy.
    while (destino->focusProxy() && destino->focusProxy() != destino)
        destino = destino->focusProxy();
    // A name the control already has is kept.
    if (destino->accessibleName().isEmpty())
        destino->setAccessibleName(etiqueta);
    if (!ayuda.isEmpty()) {
        auto *a = new QLabel(ayuda);
        a->setObjectName(QStringLiteral("campoAyuda"));
        c->addWidget(a);
    }
    return w;
}

QHBoxLayout *filaDeDos(QWidget *a, QWidget *b, int estiraA, int estiraB)
{
    // The layout has no parent yet; the caller adds it to another one. The stretch factors share
    // out the width: 2 and 1 lean towards two thirds and one third.
    auto *f = new QHBoxLayout;
    f->setSpacing(12);
    // Both keep to the top, so that an error line under one does not move the other down.
    f->addWidget(a, estiraA, Qt::AlignTop);
    f->addWidget(b, estiraB, Qt::AlignTop);
    return f;
}

QLabel *lineaRoja(const QString &nombre)
{
    auto *l = new QLabel;
    l->setObjectName(nombre);
    l->setWordWrap(true);
    // Messages can contain typed or received text; as plain text a "<" is shown as it is and not
    // read as markup.
    l->setTextFormat(Qt::PlainText);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(AppColors::error).name()));
    // An explicit hide() holds when the parent is shown, so the line stays out of sight until its
    // owner shows it.
    l->hide();
    return l;
}
