/*
 * Walks a business through electronic invoicing with ARCA in three cards: fiscal data,
 * certificate, then test and activation. The configuration provider feeds one callback, which
 * fills the form a single time and redraws the cards; config_ keeps the configuration last drawn,
 * for the button handlers to consult. The handlers take the repository from the current container,
 * do nothing while the busy flag is up, and after a change call refrescar(), so the new state
 * comes back through that same callback. A certificate passes the same check whether it was pasted
 * or read from a file.
 */
#include "screens/arca/arca_screen.h"

#include "core/async.h"
#include "core/errors.h"
#include "core/json/json_reader.h"
#include "core/navigation/app_navigator.h"
#include "core/nombres_de_archivo.h"
#include "core/platform/app_services.h"
#include "core/segundo_plano.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/accion_guardar.h"
#include "core/widgets/campos.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/copiar_guardar.h"
#include "core/widgets/dialogo.h"
#include "core/widgets/flujo.h"
#include "core/widgets/iconos.h"
#include "core/widgets/piezas.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/vista_asincrona.h"
#include "providers/arca_providers.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>

namespace arca {

namespace {

QFont monoespaciada()
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPointSize(11);
    return f;
}

// Secondary text that wraps, used for the screen's introduction and the request dialog's notice.
QLabel *gris(const QString &t)
{
    QLabel *l = operaciones::texto(t, QString(), QStringLiteral("gris"));
    l->setWordWrap(true);
    return l;
}

// These two messages are shared by the paste filter, the text check and the file reader, so the
// same problem reads the same wherever it is found.
const QString kNoEsCertificado = QStringLiteral(
        "Eso no es un certificado: tiene que ir de -----BEGIN CERTIFICATE----- a -----END CERTIFICATE-----. "
        "Usá el .crt que te dio ARCA.");
const QString kCertificadoGrande = QStringLiteral(
        "Eso no es un certificado: pasa de 64 KB y un certificado pesa unos pocos KB. Usá el .crt que te dio ARCA.");

// The certificate's field: a paste over the size is refused (and said) before it reaches the text.
class CampoCertificado : public QPlainTextEdit
{
public:
    // Optional: it is tested before the call, so a field without a listener refuses the paste
    // silently.
    std::function<void(const QString &)> alRechazar;

protected:
    // Qt routes both paste and drop through here, while typing and setPlainText() do not pass. The
    // limit is compared with UTF-16 units, which never outnumber the UTF-8 bytes, so whatever is
    // refused here is surely too big. A text with many accents can still slip under it, and
    // problemaDelCertificado() measures that one in bytes.
    void insertFromMimeData(const QMimeData *datos) override
    {
        if (datos && datos->hasText() && datos->text().size() > kMaxBytesCertificado) {
            if (alRechazar)
                alRechazar(kCertificadoGrande);
            // Returning without calling the base class leaves the field's text as it was. No
            // textChanged follows, so the error just shown is not hidden again.
            return;
        }
        QPlainTextEdit::insertFromMimeData(datos);
    }
};

} // namespace

// Returns the message to show, or null when the text may be sent. Only the size and the two
// markers are looked at, not what lies between them. A UTF-16 unit takes at most three UTF-8
// bytes, which is what the product by 3 relies on: 1,500 units can reach 4,500 bytes at most, far
// below 64 KB, so the conversion is skipped, while 30,000 units could reach 90,000 and are really
// counted.
std::optional<QString> problemaDelCertificado(const QString &texto)
{
    // A QString never takes fewer UTF-8 bytes than it has UTF-16 units: the count is needed only
    // when the units alone do not settle it.
    if (texto.size() > kMaxBytesCertificado
        || (texto.size() * 3 > kMaxBytesCertificado && texto.toUtf8().size() > kMaxBytesCertificado))
        return kCertificadoGrande;
    static const QString inicio = QStringLiteral("-----BEGIN CERTIFICATE-----");
    static const QString fin = QStringLiteral("-----END CERTIFICATE-----");
    // The end marker is searched for only after the whole start marker, so the two in reverse
    // order do not count. With the start at 0, the search begins at 27, its length. Text before or
    // after the block is accepted.
    const qsizetype desde = texto.indexOf(inicio);
    if (desde < 0 || texto.indexOf(fin, desde + inicio.size()) < 0)
        return kNoEsCertificado;
    return std::nullopt;
}

// Gives back either a text or a problem, never both, so the caller can decide on problema alone.
// It touches no widget, which lets elegirArchivo() run it on a background thread.
CertificadoLeido leerArchivoCertificado(const QByteArray &bytes)
{
    // The raw size is checked first, so that a huge file is turned away without being decoded.
    if (bytes.size() > kMaxBytesCertificado)
        return {QString(), kCertificadoGrande};
    // Decoding can make the text bigger than the file: a malformed byte becomes a replacement
    // character, which takes three bytes in UTF-8. That is why the decoded text goes through the
    // size check again.
    CertificadoLeido leido {QString::fromUtf8(bytes), std::nullopt};
    leido.problema = problemaDelCertificado(leido.texto);
    if (leido.problema)
        leido.texto.clear();
    return leido;
}

// Turns a typed day/month/year into the ISO form that is sent, or null when it is not a date.
// Blanks around it are ignored and one-digit days and months are accepted: "5/3/2020" gives
// "2020-03-05". The year needs its four digits, so "5/3/20" is refused.
std::optional<QString> aIso(const QString &texto)
{
    static const QRegularExpression patron(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    const QRegularExpressionMatch m = patron.match(texto.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const int dia = m.captured(1).toInt();
    const int mes = m.captured(2).toInt();
    const int anio = m.captured(3).toInt();
    // The pattern only counts digits; the calendar is checked here. "31/2/2024" fits the pattern
    // and is refused, while "29/2/2024" passes because 2024 is a leap year.
    if (!QDate::isValid(anio, mes, dia))
        return std::nullopt;
    // Built from the captured digits rather than from the numbers, so the year keeps its four
    // digits; day and month are padded to two.
    return m.captured(3) + QLatin1Char('-') + m.captured(2).rightJustified(2, QLatin1Char('0')) + QLatin1Char('-')
            + m.captured(1).rightJustified(2, QLatin1Char('0'));
}

// The way back from aIso(), cutting by position: "2020-03-05" gives "05/03/2020". Whatever follows
// the tenth character, such as a time, is ignored, and a shorter text gives an empty one instead
// of a mangled date. The characters themselves are not checked.
QString deIso(const QString &iso)
{
    if (iso.size() < 10)
        return QString();
    return iso.mid(8, 2) + QLatin1Char('/') + iso.mid(5, 2) + QLatin1Char('/') + iso.mid(0, 4);
}

// The steps in the order they must be followed; dibujar() numbers them by position, so the texts
// carry no numbers of their own. Any value other than "produccion" gets the test steps, the same
// rule elegirAmbiente() applies. The quoted button names must match the labels made in
// certificado().
QStringList instrucciones(const QString &ambiente)
{
    const QString sitio = QString::fromLatin1(kSitioArca);
    if (ambiente == QLatin1String("produccion")) {
        return {QStringLiteral("Tocá \"Generar pedido de certificado\" y guardá el archivo .csr."),
                QStringLiteral("Entrá a ") + sitio
                        + QStringLiteral(" con tu clave fiscal (nivel 3) y abrí \"Administración de Certificados "
                                         "Digitales\" (si no aparece, adherilo desde \"Administrador de Relaciones de "
                                         "Clave Fiscal\")."),
                QStringLiteral("Agregá un alias (por ejemplo \"orvesta\"), subí el archivo .csr y descargá el "
                               "certificado (.crt)."),
                QStringLiteral("En \"Administrador de Relaciones de Clave Fiscal\" tocá \"Nueva relación\", buscá "
                               "ARCA > WebServices > \"Facturación Electrónica\", y como representante elegí el "
                               "certificado (computador fiscal) que creaste."),
                QStringLiteral("En \"Administración de puntos de venta y domicilios\" creá un punto de venta para web "
                               "services (monotributo: \"Factura Electrónica - Monotributo - Web Services\"; "
                               "inscripto: \"RECE para aplicativo y web services\"). Ese número va en el paso 1."),
                QStringLiteral("Volvé acá y tocá \"Cargar certificado\".")};
    }
    return {QStringLiteral("Tocá \"Generar pedido de certificado\" y guardá el archivo .csr (o copiá su texto)."),
            QStringLiteral("Entrá a ") + sitio
                    + QStringLiteral(" con tu clave fiscal y adherí el servicio \"WSASS - Autogestión Certificados "
                                     "Homologación\" desde \"Administrador de Relaciones de Clave Fiscal\"."),
            QStringLiteral("En WSASS tocá \"Nuevo certificado\", poné un nombre (por ejemplo \"orvesta\") y pegá el "
                           "texto del pedido. Copiá el certificado que te da."),
            QStringLiteral("En WSASS tocá \"Crear autorización a servicio\": elegí ese certificado y el servicio "
                           "\"wsfe - Facturación Electrónica\"."),
            QStringLiteral("Volvé acá y tocá \"Cargar certificado\" para pegarlo. En prueba podés usar cualquier punto "
                           "de venta, por ejemplo 1.")};
}

// A failed test shows only the service's message. A good one adds the last number of each invoice
// type: the pairs B 12 and C 3 give "factura B 12, factura C 3" after the message, closed with a
// full stop.
QString textoPrueba(const ArcaPruebaResultado &r)
{
    if (!r.ok)
        return r.mensaje;
    QStringList partes;
    for (const auto &[tipo, numero] : r.ultimos)
        partes << QStringLiteral("factura ") + tipo + QLatin1Char(' ') + QString::number(numero);
    return r.mensaje + QStringLiteral(" Último número autorizado: ") + partes.join(QStringLiteral(", "))
            + QLatin1Char('.');
}

// ---- Paso

Paso::Paso(int numero, const QString &titulo, QWidget *parent)
    : QFrame(parent), numero_(numero), circulo_(new QLabel), cuerpo_(new QWidget), contenido_(new QVBoxLayout(cuerpo_))
{
    // The number goes into the object name too, giving paso1, paso2 and paso3 on this screen.
    setObjectName(QStringLiteral("paso%1").arg(numero));
    AppTheme::darRol(this, QStringLiteral("tarjetaBlanca"));
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(16, 16, 16, 16);
    columna->setSpacing(14);
    auto *fila = new QHBoxLayout;
    fila->setSpacing(10);
    circulo_->setFixedSize(28, 28);
    fila->addWidget(circulo_);
    QLabel *t = operaciones::texto(titulo, QStringLiteral("tituloSeccion"));
    fila->addWidget(t, 1);
    columna->addLayout(fila);
    contenido_->setContentsMargins(0, 0, 0, 0);
    contenido_->setSpacing(12);
    columna->addWidget(cuerpo_);
    // The effect must be in place before setEstado() runs, because that method takes
    // graphicsEffect() and casts it without testing for null.
    setGraphicsEffect(new QGraphicsOpacityEffect(this));
    setEstado(false, true);
}

// The two flags are independent: "hecho" only changes the circle, "habilitado" decides whether the
// body is seen. A disabled step keeps its title on view at half opacity with the body hidden, so
// its controls cannot be reached.
void Paso::setEstado(bool hecho, bool habilitado)
{
    hecho_ = hecho;
    habilitado_ = habilitado;
    cuerpo_->setVisible(habilitado);
    static_cast<QGraphicsOpacityEffect *>(graphicsEffect())->setOpacity(habilitado ? 1.0 : 0.5);
    pintarCirculo();
}

// Draws the circle again from hecho_ and numero_: a check mark on green when done, otherwise the
// number on purple.
void Paso::pintarCirculo()
{
    const qreal escala = devicePixelRatioF();
    const QColor fondo = QColor::fromRgba(hecho_ ? AppColors::success : AppColors::purple);
    if (hecho_) {
        circulo_->setPixmap(iconoEnCirculo(QStringLiteral("check"), fondo, 28, 16, escala));
        return;
    }
    // The pixmap is made in device pixels and then told its ratio, so the drawing below can keep
    // using 28 by 28 units. At a ratio of 2 it holds 56 by 56 pixels and stays sharp.
    QPixmap p(QSize(28, 28) * escala);
    p.setDevicePixelRatio(escala);
    // A new pixmap has undefined contents; without this fill the corners outside the circle would
    // show garbage.
    p.fill(Qt::transparent);
    QPainter pintor(&p);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setPen(Qt::NoPen);
    pintor.setBrush(fondo);
    pintor.drawEllipse(QRectF(0, 0, 28, 28));
    QFont f = font();
    // Sized in pixels, not points, so the digit keeps its proportion to the fixed 28-pixel circle
    // whatever the font settings.
    f.setPixelSize(13);
    f.setBold(true);
    pintor.setFont(f);
    pintor.setPen(QColor::fromRgba(AppColors::white));
    pintor.drawText(QRectF(0, 0, 28, 28), Qt::AlignCenter, QString::number(numero_));
    // The painter is closed before the pixmap is handed over: a pixmap should not be copied while
    // a painter is still active on it.
    pintor.end();
    circulo_->setPixmap(p);
}

// ---- PedidoDialog

PedidoDialog::PedidoDialog(QString csr, QString archivo, QWidget *parent)
    : MarcoDialogo(QStringLiteral("Pedido de certificado listo"), parent), csr_(std::move(csr)),
      archivo_(std::move(archivo)), texto_(new QPlainTextEdit)
{
    setObjectName(QStringLiteral("pedidoDialog"));
    setFixedWidth(480);
    cuerpo()->addWidget(gris(QStringLiteral("Guardalo o copialo para subirlo en ARCA. La clave queda guardada en el "
                                            "servidor, nunca sale de ahí.")));
    texto_->setObjectName(QStringLiteral("pedidoTexto"));
    // Read-only, yet the text can still be selected and copied by hand.
    texto_->setReadOnly(true);
    texto_->setPlainText(csr_);
    texto_->setFont(monoespaciada());
    texto_->setFixedHeight(140);
    texto_->setAccessibleName(QStringLiteral("Pedido de certificado"));
    cuerpo()->addSpacing(4);
    cuerpo()->addWidget(texto_);
    // The request goes to a file as UTF-8 under the service's file name made safe (never a hidden
    // file, a path or a name too long to write). When it cannot be written the text goes to the
    // clipboard and the dialog says both things, so nobody believes the file was saved.
    std::tie(copiar_, guardar_) = accionesCopiarGuardar(
            this,
            {.copiar = {QStringLiteral("Copiar texto"), "pedidoCopiar"},
             .guardar = {QStringLiteral("Guardar archivo"), "pedidoGuardar"},
             .nombreListo = "pedidoListo",
             .copiado = QStringLiteral("Pedido copiado"),
             .tituloArchivo = QStringLiteral("Guardar pedido de certificado"),
             .archivo = nombreDeArchivoSeguro(archivo_, QStringLiteral("csr"), QStringLiteral("pedido")),
             .falloGuardar = QStringLiteral("No se pudo guardar el archivo: "),
             .copiadoAlFallar = QStringLiteral("; el pedido quedó copiado.")},
            [csr = csr_]() -> QCoro::Task<QString> { co_return csr; });
}

// ---- CertificadoDialog

CertificadoDialog::CertificadoDialog(QWidget *parent)
    : MarcoDialogo(QStringLiteral("Cargar certificado"), parent), texto_(new CampoCertificado), error_(new QLabel)
{
    setObjectName(QStringLiteral("certificadoDialog"));
    setFixedWidth(480);
    elegir_ = operaciones::boton(QStringLiteral("Elegir archivo .crt"), QStringLiteral("outlined"),
                                 QStringLiteral("folder_open"), "certificadoElegir");
    connect(elegir_, &QPushButton::clicked, this, &CertificadoDialog::elegirArchivo);
    cuerpo()->addWidget(elegir_, 0, Qt::AlignLeft);
    cuerpo()->addSpacing(2);
    auto *etiqueta = operaciones::texto(QStringLiteral("O pegá el texto del certificado"), QString(), QStringLiteral("gris"));
    cuerpo()->addWidget(etiqueta);
    texto_->setObjectName(QStringLiteral("certificadoTexto"));
    texto_->setAccessibleName(etiqueta->text());
    texto_->setFont(monoespaciada());
    texto_->setPlaceholderText(QStringLiteral("-----BEGIN CERTIFICATE-----\n...\n-----END CERTIFICATE-----"));
    // The height follows the font: five lines at least and eight at most, plus frame and margins.
    // With a line of 15, a frame of 1 and a document margin of 4, marco is 2 * 5 + 2 = 12, so the
    // field goes from 87 to 132 pixels.
    const int linea = QFontMetrics(texto_->font()).lineSpacing();
    const int marco = 2 * (texto_->frameWidth() + int(texto_->document()->documentMargin())) + 2;
    texto_->setMinimumHeight(5 * linea + marco);
    texto_->setMaximumHeight(8 * linea + marco);
    // A certificate has no blanks to break at: a line is cut anywhere, and one long line lays out at
    // once instead of being searched for a break again and again.
    texto_->setWordWrapMode(QTextOption::WrapAnywhere);
    // The cast holds because the constructor makes texto_ as a CampoCertificado; the member is
    // only typed as the base class. Changing the class created there means changing this line as
    // well.
    static_cast<CampoCertificado *>(texto_)->alRechazar = [this](const QString &por) { mostrarError(por); };
    cuerpo()->addWidget(texto_);
    error_->setObjectName(QStringLiteral("certificadoError"));
    error_->setWordWrap(true);
    error_->setTextFormat(Qt::PlainText);
    AppTheme::darRol(error_, {}, QStringLiteral("error"));
    error_->hide();
    cuerpo()->addWidget(error_);
    // An error refers to the text that was there when it was raised, so any edit takes it away.
    // This also clears an old error when a valid file replaces the text.
    connect(texto_, &QPlainTextEdit::textChanged, error_, &QWidget::hide);
    const QList<QPushButton *> botones = acciones({{QStringLiteral("Cancelar"), Cancelar, "certificadoCancelar"},
                                                   {QStringLiteral("Cargar"), Confirmar, "certificadoCargar"}});
    // Index 1 is "Cargar", the second entry in the list above; reordering the buttons would
    // connect the wrong one.
    cargar_ = botones.value(1);
    connect(cargar_, &QPushButton::clicked, this, &CertificadoDialog::cargar);
}

// The text as it stands, untouched; a blank one closes too (and sends nothing), any other only when
// it is a certificate.
void CertificadoDialog::cargar()
{
    const QString texto = texto_->toPlainText();
    if (!texto.trimmed().isEmpty()) {
        if (const std::optional<QString> problema = problemaDelCertificado(texto)) {
            mostrarError(*problema);
            return;
        }
    }
    // Stored before accept(), because pedir() reads it once the dialog has finished.
    resultado_ = texto;
    accept();
}

// Shared by the paste filter, the "Cargar" button and the file reader; each message replaces the
// one before.
void CertificadoDialog::mostrarError(const QString &texto)
{
    error_->setText(texto);
    error_->show();
}

// Opens the dialog and waits for it. Null means it was cancelled or destroyed meanwhile; a value
// may still be blank, and the caller has to deal with that, as subirCertificado() does.
QCoro::Task<std::optional<QString>> CertificadoDialog::pedir(QWidget *parent)
{
    auto *d = new CertificadoDialog(parent);
    d->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog deletes itself on closing and can also go down with its parent during the wait,
    // so it is only touched again through this guarded pointer.
    QPointer<CertificadoDialog> guardia(d);
    const int r = co_await abrirDialogo(d, d->texto());
    if (!guardia || r != QDialog::Accepted)
        co_return std::nullopt;
    // resultado_ is set by cargar(); if the dialog was accepted some other way, the text in the
    // field is taken instead.
    co_return guardia->resultado_.value_or(guardia->texto_->toPlainText());
}

// A file of any type; its bytes are read as UTF-8 (malformed sequences replaced) off the window's
// thread and replace the text only when they are a certificate. Anything else leaves the text as it
// was and says why.
void CertificadoDialog::elegirArchivo()
{
    QPointer<CertificadoDialog> self(this);
    launch(this, [self]() -> QCoro::Task<> {
        QCoro::Task<std::optional<appservices::PickedFile>> abrir
                = appservices::fileSelector().openFile(QStringLiteral("Elegir certificado"), {});
        const std::optional<appservices::PickedFile> archivo = co_await std::move(abrir);
        // Two ways to end quietly: the dialog went away while the file chooser was open, or no
        // file was chosen.
        if (!self || !archivo)
            co_return;
        // The task captures the bytes and not the dialog, so the background thread has nothing of
        // the window to touch and the dialog may close while it works.
        QCoro::Task<CertificadoLeido> lectura
                = enSegundoPlano([bytes = archivo->bytes]() { return leerArchivoCertificado(bytes); });
        const CertificadoLeido leido = co_await std::move(lectura);
        // Checked again because the dialog may have closed during the reading; each wait needs its
        // own check.
        if (!self)
            co_return;
        if (leido.problema) {
            self->mostrarError(*leido.problema);
            co_return;
        }
        self->texto_->setPlainText(leido.texto);
    });
}

} // namespace arca

using arca::Paso;

namespace {

constexpr int kAnchoMaximo = 760;
constexpr int kAnchoCampo = 220;

// The first of each pair is the value kept as item data and sent to the service, the second is the
// label. cargar() finds the entry by the value, so labels can be reworded freely but values
// cannot.
const QList<QPair<QString, QString>> kCondiciones {{QStringLiteral("monotributista"), QStringLiteral("Monotributo")},
                                                   {QStringLiteral("responsable_inscripto"),
                                                    QStringLiteral("Responsable inscripto")},
                                                   {QStringLiteral("exento"), QStringLiteral("Exento")}};
// The same arrangement with numbers: the data is a qint64, which the box's handler reads back with
// toLongLong().
const QList<QPair<qint64, QString>> kConceptos {{1, QStringLiteral("Productos")},
                                                {2, QStringLiteral("Servicios")},
                                                {3, QStringLiteral("Productos y servicios")}};

// A labelled input with its placeholder. With no width given, the layout decides it, as for the
// business name and the address. The placeholder is set only if the editor is a line edit.
CampoTexto *campo(const QString &etiqueta, const QString &pista, const char *nombre, int ancho = 0)
{
    auto *c = new CampoTexto(etiqueta);
    c->setObjectName(QLatin1String(nombre));
    if (auto *linea = qobject_cast<QLineEdit *>(c->editor()))
        linea->setPlaceholderText(pista);
    if (ancho > 0)
        c->setFixedWidth(ancho);
    return c;
}

// Limits which characters can be typed, not the form of the whole: "[0-9-]*" also accepts an
// unfinished "20-". QLineEdit does not apply a validator to setText(), so values loaded by
// cargar() go in as they come. The validator belongs to the line edit and goes away with it.
void soloCaracteres(CampoTexto *c, const QString &patron, Qt::InputMethodHints teclado)
{
    if (auto *linea = qobject_cast<QLineEdit *>(c->editor())) {
        linea->setValidator(new QRegularExpressionValidator(QRegularExpression(patron), linea));
        linea->setInputMethodHints(teclado);
    }
}

} // namespace

// Builds the page in full before any data is drawn. The cards come first, then the three builders
// fill them, creating the widgets that cargar() and dibujar() use without testing for null.
ArcaScreen::ArcaScreen(QWidget *parent)
    : AppScaffold(QStringLiteral("Factura electrónica (ARCA)"), new QWidget, {}, parent)
{
    setObjectName(QStringLiteral("ArcaScreen"));

    auto *contenido = new QWidget;
    auto *columna = new QVBoxLayout(contenido);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(14);
    QLabel *intro = arca::gris(QStringLiteral("Cada comercio factura con su propio CUIT y su propio certificado de ARCA. "
                                              "Te guiamos en los pasos; el trámite en ARCA lo hacés vos con tu clave "
                                              "fiscal."));
    columna->addWidget(intro);
    columna->addSpacing(2);
    const QStringList titulos {QStringLiteral("Datos fiscales"), QStringLiteral("Certificado de ARCA"),
                               QStringLiteral("Probar y activar")};
    for (int i = 0; i < titulos.size(); ++i) {
        pasos_.append(new Paso(i + 1, titulos.at(i)));
        columna->addWidget(pasos_.last());
    }
    pasos_.at(0)->contenido()->addWidget(formulario());
    pasos_.at(1)->contenido()->addWidget(certificado());
    pasos_.at(2)->contenido()->addWidget(activar());
    columna->addStretch(1);

    auto *pagina = new ColumnaCentrada(contenido, kAnchoMaximo,
                                       {.margenes = QMargins(16, 16, 16, 16), .desplazable = true,
                                        .vertical = ColumnaCentrada::Vertical::Arriba});
    vista_ = new VistaAsincrona(pagina, QStringLiteral("No pudimos cargar la configuración."));
    // Runs for each configuration shown. cargar() acts only the first time, while dibujar() runs
    // every time, so a refresh updates the cards and leaves the form alone.
    vista_->mostrar(arcaConfiguracionProvider, [this](const std::optional<ArcaConfiguracionModel> &c) {
        cargar(c);
        dibujar(c);
    });
    vista_->refrescarDesde(this);

    auto *cuerpoLayout = new QVBoxLayout(cuerpo());
    cuerpoLayout->setContentsMargins(0, 0, 0, 0);
    cuerpoLayout->addWidget(vista_);
    // With no configuration, step 1 is open and not done, and steps 2 and 3 are dimmed with their
    // bodies hidden.
    dibujar(std::nullopt);
}

ArcaScreen::~ArcaScreen() = default;

// Builds step 1. Nothing is sent while the fields are edited: the choices go into members, the
// texts stay in their inputs, and cuerpoGuardar() gathers both when saving.
QWidget *ArcaScreen::formulario()
{
    auto *w = new QWidget;
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);

    // The environment: two choices, exactly one selected.
    auto *ambientes = new QHBoxLayout;
    ambientes->setSpacing(8);
    // A button group is exclusive by default: checking one button unchecks the other, and a click
    // on the checked one leaves it checked.
    auto *grupo = new QButtonGroup(w);
    const auto opcion = [&](const QString &etiqueta, const QString &icono, const char *nombre) {
        QPushButton *b = operaciones::boton(etiqueta, QStringLiteral("outlined"), icono, nombre);
        b->setCheckable(true);
        grupo->addButton(b);
        ambientes->addWidget(b);
        return b;
    };
    prueba_ = opcion(QStringLiteral("Prueba"), QStringLiteral("science"), "ambientePrueba");
    produccion_ = opcion(QStringLiteral("Facturar de verdad"), QStringLiteral("verified"), "ambienteProduccion");
    ambientes->addStretch(1);
    // Connected to clicked, which setChecked() does not emit, so elegirAmbiente() can set both
    // buttons without being called back.
    connect(prueba_, &QAbstractButton::clicked, this, [this]() { elegirAmbiente(QStringLiteral("homologacion")); });
    connect(produccion_, &QAbstractButton::clicked, this, [this]() { elegirAmbiente(QStringLiteral("produccion")); });
    col->addLayout(ambientes);
    textoAmbiente_ = operaciones::texto(QString(), QStringLiteral("pequena"), QStringLiteral("gris"));
    textoAmbiente_->setObjectName(QStringLiteral("textoAmbiente"));
    textoAmbiente_->setWordWrap(true);
    col->addWidget(textoAmbiente_);

    auto *fila = new QWidget;
    auto *flujo = new Flujo(12, 12, fila);
    cuit_ = campo(QStringLiteral("CUIT"), QStringLiteral("20-12345678-9"), "campoCuit", kAnchoCampo);
    soloCaracteres(cuit_, QStringLiteral("[0-9-]*"), Qt::ImhDigitsOnly);
    flujo->addWidget(cuit_);
    condicion_ = new QComboBox;
    condicion_->setObjectName(QStringLiteral("comboCondicionIva"));
    for (const auto &[valor, etiqueta] : kCondiciones)
        condicion_->addItem(etiqueta, valor);
    condicion_->setAccessibleName(QStringLiteral("Condición frente al IVA"));
    // Connected after the items are added: the first item put into an empty box already changes
    // its index, and that must not overwrite condicionIva_.
    connect(condicion_, &QComboBox::currentIndexChanged, this,
            [this]() { condicionIva_ = condicion_->currentData().toString(); });
    QWidget *conCondicion = conEtiqueta(QStringLiteral("Condición frente al IVA"), condicion_);
    conCondicion->setFixedWidth(kAnchoCampo);
    flujo->addWidget(conCondicion);
    puntoVenta_ = campo(QStringLiteral("Punto de venta"), QStringLiteral("El de web services"), "campoPuntoVenta",
                        kAnchoCampo);
    soloCaracteres(puntoVenta_, QStringLiteral("[0-9]*"), Qt::ImhDigitsOnly);
    flujo->addWidget(puntoVenta_);
    concepto_combo_ = new QComboBox;
    concepto_combo_->setObjectName(QStringLiteral("comboConcepto"));
    for (const auto &[valor, etiqueta] : kConceptos)
        concepto_combo_->addItem(etiqueta, valor);
    concepto_combo_->setAccessibleName(QStringLiteral("Qué vendés"));
    // Connected after filling for the same reason as the box above, here to keep concepto_
    // untouched.
    connect(concepto_combo_, &QComboBox::currentIndexChanged, this,
            [this]() { concepto_ = concepto_combo_->currentData().toLongLong(); });
    QWidget *conConcepto = conEtiqueta(QStringLiteral("Qué vendés"), concepto_combo_);
    conConcepto->setFixedWidth(kAnchoCampo);
    flujo->addWidget(conConcepto);
    col->addWidget(fila);

    razonSocial_ = campo(QStringLiteral("Razón social (como figura en ARCA)"), QString(), "campoRazonSocial");
    col->addWidget(razonSocial_);
    domicilio_ = campo(QStringLiteral("Domicilio comercial"), QString(), "campoDomicilio");
    col->addWidget(domicilio_);

    auto *fila2 = new QWidget;
    auto *flujo2 = new Flujo(12, 12, fila2);
    ingresosBrutos_ = campo(QStringLiteral("Ingresos Brutos (opcional)"), QString(), "campoIngresosBrutos", kAnchoCampo);
    flujo2->addWidget(ingresosBrutos_);
    // This field has no character filter; what is typed is checked as a date only when saving, by
    // aIso().
    inicio_ = campo(QStringLiteral("Inicio de actividades"), QStringLiteral("dd/mm/aaaa"), "campoInicio", kAnchoCampo);
    if (auto *linea = qobject_cast<QLineEdit *>(inicio_->editor()))
        linea->setInputMethodHints(Qt::ImhDate);
    flujo2->addWidget(inicio_);
    col->addWidget(fila2);

    guardarDatos_ = operaciones::boton(QStringLiteral("Guardar datos"), QStringLiteral("primary"), QString(),
                                       "botonGuardarDatos");
    col->addWidget(guardarDatos_, 0, Qt::AlignLeft);
    // Null for the activation means that this save is only about the data; true and false are sent
    // by the switch in step 3.
    connect(guardarDatos_, &QPushButton::clicked, this, [this]() { guardar(std::nullopt); });

    // Made after the inputs because it is given pointers to them. It raises and lowers the busy
    // flag through ponerOcupado(), the same flag that hacer() uses.
    accionGuardar_ = new AccionGuardar(this, [this](bool o) { ponerOcupado(o); }, {});
    accionGuardar_->campo(QStringLiteral("cuit"), cuit_)
            .campo(QStringLiteral("razon_social"), razonSocial_)
            .campo(QStringLiteral("punto_venta"), puntoVenta_)
            .campo(QStringLiteral("domicilio"), domicilio_)
            .campo(QStringLiteral("ingresos_brutos"), ingresosBrutos_)
            .campo(QStringLiteral("inicio_actividades"), inicio_);
    // Brings the buttons and the explanation into line with the member's initial value; it needs
    // all three widgets to exist already.
    elegirAmbiente(ambiente_);
    return w;
}

// Builds step 2 with its texts still empty: the certificate's state, the panel's title and the
// instructions depend on the configuration and are written by dibujar().
QWidget *ArcaScreen::certificado()
{
    auto *w = new QWidget;
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    estadoCertificado_ = operaciones::texto(QString(), QStringLiteral("negrita"), QStringLiteral("exito"));
    estadoCertificado_->setObjectName(QStringLiteral("estadoCertificado"));
    col->addWidget(estadoCertificado_);

    // The help panel: open at first; its title folds it.
    auto *panel = new QFrame;
    AppTheme::darRol(panel, QStringLiteral("panel"));
    auto *colPanel = new QVBoxLayout(panel);
    colPanel->setContentsMargins(14, 10, 14, 12);
    colPanel->setSpacing(8);
    auto *cabecera = new QToolButton;
    cabecera->setObjectName(QStringLiteral("tituloInstrucciones"));
    cabecera->setCheckable(true);
    cabecera->setChecked(true);
    cabecera->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    cabecera->setArrowType(Qt::DownArrow);
    cabecera->setAutoRaise(true);
    abrirInstrucciones_ = cabecera;
    tituloInstrucciones_ = nullptr;
    colPanel->addWidget(cabecera);
    pasosInstrucciones_ = new QWidget;
    pasosInstrucciones_->setObjectName(QStringLiteral("pasosInstrucciones"));
    new QVBoxLayout(pasosInstrucciones_);
    pasosInstrucciones_->layout()->setContentsMargins(0, 0, 0, 0);
    pasosInstrucciones_->layout()->setSpacing(8);
    colPanel->addWidget(pasosInstrucciones_);
    // The arrow and the list follow the same signal, so they cannot disagree. Folding only hides
    // the container; dibujar() can replace the rows inside it while it is closed.
    connect(cabecera, &QToolButton::toggled, this, [this, cabecera](bool abierto) {
        cabecera->setArrowType(abierto ? Qt::DownArrow : Qt::RightArrow);
        pasosInstrucciones_->setVisible(abierto);
    });
    col->addWidget(panel);
    col->addSpacing(4);

    auto *botones = new QWidget;
    auto *flujo = new Flujo(8, 8, botones);
    generar_ = operaciones::boton(QStringLiteral("Generar pedido de certificado"), QStringLiteral("outlined"),
                                  QStringLiteral("key"), "botonGenerarPedido");
    connect(generar_, &QPushButton::clicked, this, &ArcaScreen::generarPedido);
    cargarCertificado_ = operaciones::boton(QStringLiteral("Cargar certificado"), QStringLiteral("primary"),
                                            QStringLiteral("upload"), "botonCargarCertificado");
    connect(cargarCertificado_, &QPushButton::clicked, this, &ArcaScreen::subirCertificado);
    flujo->addWidget(generar_);
    flujo->addWidget(cargarCertificado_);
    col->addWidget(botones);
    return w;
}

// Builds step 3. The result of the test stays hidden until probar() has one to show.
QWidget *ArcaScreen::activar()
{
    auto *w = new QWidget;
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    probar_ = operaciones::boton(QStringLiteral("Probar conexión con ARCA"), QStringLiteral("outlined"),
                                 QStringLiteral("network_check"), "botonProbar");
    connect(probar_, &QPushButton::clicked, this, &ArcaScreen::probar);
    col->addWidget(probar_, 0, Qt::AlignLeft);
    resultadoPrueba_ = operaciones::texto(QString(), QString());
    resultadoPrueba_->setObjectName(QStringLiteral("resultadoPrueba"));
    resultadoPrueba_->setWordWrap(true);
    resultadoPrueba_->hide();
    col->addWidget(resultadoPrueba_);
    activo_ = new QCheckBox(QStringLiteral("Factura electrónica activada"));
    activo_->setObjectName(QStringLiteral("interruptorActivo"));
    AppTheme::darRol(activo_, QStringLiteral("negrita"));
    // Turning it sends the whole form with the new value; the box follows the configuration.
    connect(activo_, &QCheckBox::clicked, this, [this](bool valor) {
        // The click has already flipped the box, so it is put back to the saved value before
        // sending. With the invoice off, a click gives true, the box returns to unchecked and
        // guardar(true) goes out; the tick appears when dibujar() gets the new configuration. If
        // saving fails or the date is not valid, the box is already right. setChecked() does not
        // emit clicked, so this does not repeat.
        activo_->setChecked(config_ && config_->activo);
        guardar(valor);
    });
    col->addWidget(activo_);
    subtituloActivo_ = operaciones::texto(QString(), QString(), QStringLiteral("gris"));
    subtituloActivo_->setObjectName(QStringLiteral("subtituloActivo"));
    subtituloActivo_->setWordWrap(true);
    col->addWidget(subtituloActivo_);
    return w;
}

// Called by the two buttons and by cargar(). It changes only the unsaved choice: the instructions
// of step 2 stay with the saved environment until a save is drawn.
void ArcaScreen::elegirAmbiente(const QString &ambiente)
{
    ambiente_ = ambiente;
    // Anything that is not "produccion" is shown as test, so an unknown value never appears as
    // real invoicing.
    const bool prueba = ambiente != QLatin1String("produccion");
    // An exclusive group ignores the unchecking of its checked button, so going from test to
    // production takes effect at the next line, whose check clears this one.
    prueba_->setChecked(prueba);
    produccion_->setChecked(!prueba);
    textoAmbiente_->setText(prueba ? QStringLiteral("Modo prueba (homologación de ARCA): las facturas no tienen validez "
                                                    "fiscal. Ideal para probar antes.")
                                   : QStringLiteral("Producción: cada factura es real y queda registrada en ARCA."));
}

// Fills the form from the first configuration that arrives and never again, so a refresh after a
// save, a request or an upload does not wipe what is being typed.
void ArcaScreen::cargar(const std::optional<ArcaConfiguracionModel> &c)
{
    if (cargado_)
        return;
    // Set even when there is no configuration yet. A new user's first save brings one back, and by
    // then the form already holds what was typed.
    cargado_ = true;
    if (!c)
        return;
    cuit_->setText(c->cuit);
    razonSocial_->setText(c->razonSocial);
    puntoVenta_->setText(QString::number(c->puntoVenta));
    domicilio_->setText(c->domicilio.value_or(QString()));
    ingresosBrutos_->setText(c->ingresosBrutos.value_or(QString()));
    inicio_->setText(c->inicioActividades ? arca::deIso(*c->inicioActividades) : QString());
    elegirAmbiente(c->ambiente);
    // findData() gives -1 for a value the box does not list, and then the selection is left as it
    // is.
    const int condicion = condicion_->findData(c->condicionIva);
    if (condicion >= 0)
        condicion_->setCurrentIndex(condicion);
    // Assigned after the box has been moved, whose handler writes the same member. A value missing
    // from the list is thus kept and sent back unchanged on the next save, unless another entry is
    // picked.
    condicionIva_ = c->condicionIva;
    const int concepto = concepto_combo_->findData(c->concepto);
    if (concepto >= 0)
        concepto_combo_->setCurrentIndex(concepto);
    concepto_ = c->concepto;
}

// Redraws the three cards from a configuration and can be called any number of times. A step opens
// when the one before has what it needs: step 2 with any saved configuration, step 3 with a
// certificate.
void ArcaScreen::dibujar(const std::optional<ArcaConfiguracionModel> &c)
{
    // Stored first: ponerOcupado(), called at the end, reads config_ and not the argument.
    config_ = c;
    const bool hay = c.has_value();
    pasos_.at(0)->setEstado(hay, true);
    // hay comes first in each condition, so an empty optional is never dereferenced.
    pasos_.at(1)->setEstado(hay && c->tieneCertificado, hay);
    pasos_.at(2)->setEstado(hay && c->activo, hay && c->tieneCertificado);
    if (!hay)
        return;

    // Step 2, for the saved environment (not the unsaved choice of step 1).
    QString estado;
    if (c->tieneCertificado) {
        estado = QStringLiteral("Certificado cargado");
        if (c->certificadoVence) {
            const QDate vence = c->certificadoVence->date();
            // Day and month are written without padding: the 5th of March 2026 reads "vence el
            // 5/3/2026".
            estado += QStringLiteral(", vence el %1/%2/%3").arg(vence.day()).arg(vence.month()).arg(vence.year());
        }
        estado += QLatin1Char('.');
    }
    estadoCertificado_->setText(estado);
    estadoCertificado_->setVisible(c->tieneCertificado);
    const bool produccion = c->ambiente == QLatin1String("produccion");
    abrirInstrucciones_->setText(produccion ? QStringLiteral("Cómo sacar el certificado de producción")
                                            : QStringLiteral("Cómo sacar el certificado de prueba"));
    QLayout *lista = pasosInstrucciones_->layout();
    // The rows are made anew on each draw. Taking an item out of a layout deletes neither the item
    // nor its widget, so both are deleted here; otherwise the old instructions would stay on
    // screen under the new ones.
    while (QLayoutItem *item = lista->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QStringList pasos = arca::instrucciones(c->ambiente);
    for (int i = 0; i < pasos.size(); ++i) {
        auto *fila = new QWidget;
        auto *l = new QHBoxLayout(fila);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        QLabel *numero
                = operaciones::texto(QString::number(i + 1) + QLatin1Char('.'), QStringLiteral("negrita"));
        numero->setFixedWidth(22);
        numero->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        l->addWidget(numero, 0, Qt::AlignTop);
        QLabel *t = operaciones::texto(pasos.at(i), QString());
        t->setWordWrap(true);
        // Selectable, so that names and addresses can be copied from the instructions to the
        // browser.
        t->setTextInteractionFlags(Qt::TextSelectableByMouse);
        l->addWidget(t, 1);
        lista->addWidget(fila);
    }
    generar_->setText(c->tieneClave ? QStringLiteral("Generar otro pedido")
                                    : QStringLiteral("Generar pedido de certificado"));

    // Step 3.
    activo_->setChecked(c->activo);
    subtituloActivo_->setText(c->activo ? QString(QStringLiteral("Al cobrar aparece la opción de hacer factura")
                                                  + (produccion ? QString() : QStringLiteral(" (de prueba)"))
                                                  + QLatin1Char('.'))
                                        : QStringLiteral("Activala cuando la prueba de conexión dé bien."));
    // Applies the current busy state again, without changing it, because whether the upload button
    // is enabled also depends on the key in the configuration just stored.
    ponerOcupado(ocupado_);
}

// One flag for every request of the screen: while it is up, the buttons and the switch are
// disabled and the handlers return at once. The inputs stay editable.
void ArcaScreen::ponerOcupado(bool ocupado)
{
    ocupado_ = ocupado;
    guardarDatos_->setEnabled(!ocupado);
    probar_->setEnabled(!ocupado);
    activo_->setEnabled(!ocupado);
    generar_->setEnabled(!ocupado);
    // Uploading also needs a key, which a certificate has to match, so the button stays disabled
    // until the configuration says there is one. This also covers config_ being empty.
    cargarCertificado_->setEnabled(!ocupado && config_ && config_->tieneClave);
}

// Collects the form into what is sent. Null means the date could not be read, and the field
// already shows why. An empty date is allowed and travels as null; the other texts go as typed,
// with no check here.
std::optional<DatosArca> ArcaScreen::cuerpoGuardar(std::optional<bool> activo)
{
    const QString inicioTexto = inicio_->text().trimmed();
    std::optional<QString> inicio;
    if (!inicioTexto.isEmpty()) {
        inicio = arca::aIso(inicioTexto);
        if (!inicio) {
            inicio_->setErrorText(QStringLiteral("Fecha no válida (dd/mm/aaaa)"));
            return std::nullopt;
        }
    }
    return DatosArca {.cuit = cuit_->text(),
                      .razonSocial = razonSocial_->text(),
                      .condicionIva = condicionIva_,
                      .puntoVenta = puntoVenta_->text(),
                      .concepto = concepto_,
                      .ambiente = ambiente_,
                      .domicilio = domicilio_->text(),
                      .ingresosBrutos = ingresosBrutos_->text(),
                      .inicioActividades = inicio,
                      .activo = activo};
}

// Saves the whole form, both for the button and for the switch, so activating also sends any
// unsaved edits in step 1.
void ArcaScreen::guardar(std::optional<bool> activo)
{
    if (ocupado_)
        return;
    // Cleared before the body is built: the date error is set by cuerpoGuardar(), and clearing
    // afterwards would remove it.
    accionGuardar_->limpiarCampos();
    const std::optional<DatosArca> b = cuerpoGuardar(activo);
    if (!b)
        return;
    state::Container *contenedor = state::Container::current();
    if (!contenedor)
        return;
    const auto repo = contenedor->read(arcaRepositoryProvider);
    // The message is chosen before the request starts, from the three cases: null saves data, true
    // activates, false deactivates.
    accionGuardar_->exito(!activo ? QStringLiteral("Datos guardados")
                          : *activo ? QStringLiteral("Factura electrónica activada")
                                    : QStringLiteral("Factura electrónica desactivada"));
    QPointer<ArcaScreen> self(this);
    // A copy for the coroutine, taken at the time of the click; later typing does not alter what
    // is being sent.
    const DatosArca datos = *b;
    accionGuardar_->ejecutar([self, repo, datos]() -> QCoro::Task<> {
        // If this throws, the refresh below is skipped and the screen keeps showing the last
        // configuration.
        co_await repo->guardar(datos);
        if (self)
            self->refrescar();
    });
}

// Runs one request with the busy flag up and turns any exception into a notice. Null covers both a
// failure and a screen that has gone, so callers just stop on it. The action is taken by value,
// which keeps it alive in the coroutine during the wait.
template<typename T>
QCoro::Task<std::optional<T>> ArcaScreen::hacer(std::function<QCoro::Task<T>()> accion, QString exito)
{
    QPointer<ArcaScreen> self(this);
    ponerOcupado(true);
    std::optional<T> resultado;
    // The exception is only stored in the handler and reported further down, once it is known that
    // the screen still exists to show it.
    std::exception_ptr fallo;
    try {
        resultado = co_await accion();
    } catch (...) {
        fallo = std::current_exception();
    }
    // The screen may have been closed during the wait: then nothing of it is touched, and even a
    // good result is dropped.
    if (!self)
        co_return std::nullopt;
    if (fallo)
        operaciones::avisar(self, AccionGuardar::textoDeError(fallo, QString()));
    else if (!exito.isEmpty())
        operaciones::avisar(self, exito);
    // Reached after success and failure alike, so an error does not leave the buttons disabled.
    self->ponerOcupado(false);
    co_return resultado;
}

// Invalidates the configuration this screen shows and the ARCA state kept in its own provider.
// Doing only the first would leave other readers of the second with the old value.
void ArcaScreen::refrescar()
{
    if (state::Container *contenedor = state::Container::current()) {
        contenedor->invalidate(arcaConfiguracionProvider);
        contenedor->invalidate(arcaEstadoProvider);
    }
}

// The request takes nothing from the form, so edits in step 1 that are not saved play no part in
// the test.
void ArcaScreen::probar()
{
    state::Container *contenedor = state::Container::current();
    if (ocupado_ || !contenedor)
        return;
    const auto repo = contenedor->read(arcaRepositoryProvider);
    QPointer<ArcaScreen> self(this);
    launch(this, [self, repo]() -> QCoro::Task<> {
        QCoro::Task<std::optional<ArcaPruebaResultado>> tarea = self->hacer<ArcaPruebaResultado>(
                [repo]() -> QCoro::Task<ArcaPruebaResultado> { co_return co_await repo->probar(); });
        const std::optional<ArcaPruebaResultado> r = co_await std::move(tarea);
        // On an exception hacer() has already shown the notice, and the result of an earlier test
        // stays as it was.
        if (!self || !r)
            co_return;
        self->resultadoPrueba_->setText(arca::textoPrueba(*r));
        // A test that ran and came out badly is a normal result with ok false: it is written here
        // in the error role, not as a notice.
        AppTheme::darRol(self->resultadoPrueba_, QStringLiteral("negrita"),
                         r->ok ? QStringLiteral("exito") : QStringLiteral("error"));
        self->resultadoPrueba_->show();
    });
}

void ArcaScreen::generarPedido()
{
    state::Container *contenedor = state::Container::current();
    if (ocupado_ || !contenedor || !config_)
        return;
    const auto repo = contenedor->read(arcaRepositoryProvider);
    // Copied at the click, so the question asked matches the configuration the user was looking
    // at.
    const bool conCertificado = config_->tieneCertificado;
    QPointer<ArcaScreen> self(this);
    launch(this, [self, repo, conCertificado]() -> QCoro::Task<> {
        // Only a certificate already loaded calls for a confirmation, since a new request makes it
        // useless; without one the request goes out directly.
        if (conCertificado) {
            auto *d = new MarcoDialogo(QStringLiteral("¿Generar un pedido nuevo?"), self);
            d->setObjectName(QStringLiteral("confirmarPedidoNuevo"));
            d->setAttribute(Qt::WA_DeleteOnClose);
            QLabel *t = operaciones::texto(
                    QStringLiteral(
                            "El certificado que ya cargaste deja de servir y la factura electrónica se "
                            "desactiva hasta que subas el nuevo."),
                    QString());
            t->setWordWrap(true);
            d->cuerpo()->addWidget(t);
            d->acciones({{QStringLiteral("Volver")}, {QStringLiteral("Generar"), MarcoDialogo::Primaria}});
            QCoro::Task<int> pregunta = abrirDialogo(d);
            const int r = co_await std::move(pregunta);
            if (!self || r != QDialog::Accepted)
                co_return;
        }
        QCoro::Task<std::optional<ArcaPedidoCertificado>> tarea = self->hacer<ArcaPedidoCertificado>(
                [repo]() -> QCoro::Task<ArcaPedidoCertificado> { co_return co_await repo->pedidoCertificado(); });
        const std::optional<ArcaPedidoCertificado> pedido = co_await std::move(tarea);
        // The wait may have outlasted the screen or its turn on display, so the dialog opens only
        // if the screen is still there, the request arrived and the navigator is showing this
        // screen.
        if (!self || !pedido || !AppNavigator::muestra(self))
            co_return;
        // Asked for before the dialog opens, so the card behind it can be brought up to date while
        // the user is still saving the request.
        self->refrescar();
        auto *dialogo = new arca::PedidoDialog(pedido->csr, pedido->archivo, self);
        dialogo->setAttribute(Qt::WA_DeleteOnClose);
        QCoro::Task<int> abierto = abrirDialogo(dialogo);
        co_await std::move(abierto);
    });
}

// Asks for the certificate first and raises the busy flag only for the upload, through hacer().
void ArcaScreen::subirCertificado()
{
    state::Container *contenedor = state::Container::current();
    if (ocupado_ || !contenedor)
        return;
    const auto repo = contenedor->read(arcaRepositoryProvider);
    QPointer<ArcaScreen> self(this);
    launch(this, [self, repo]() -> QCoro::Task<> {
        QCoro::Task<std::optional<QString>> dialogo = arca::CertificadoDialog::pedir(self);
        const std::optional<QString> certificado = co_await std::move(dialogo);
        // Covers a cancelled dialog and a blank text accepted with "Cargar"; in both cases nothing
        // is sent and no message appears.
        if (!self || !certificado || certificado->trimmed().isEmpty())
            co_return;
        const QString enviado = *certificado; // as entered, not trimmed
        QCoro::Task<std::optional<ArcaConfiguracionModel>> tarea = self->hacer<ArcaConfiguracionModel>(
                [repo, enviado]() -> QCoro::Task<ArcaConfiguracionModel> {
                    co_return co_await repo->subirCertificado(enviado);
                },
                QStringLiteral("Certificado cargado"));
        const std::optional<ArcaConfiguracionModel> r = co_await std::move(tarea);
        // The configuration returned serves only as a sign of success. What is drawn comes from
        // the provider, the same way as after a save.
        if (self && r)
            self->refrescar();
    });
}
