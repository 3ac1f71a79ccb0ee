#pragma once
// The set-up of electronic invoicing with ARCA, opened from the profile by administrators, in three
// steps: (1) the business's fiscal data, (2) its certificate (the service makes the key and the
// certificate request and keeps the key; the user carries the request out and the signed certificate
// back in) and (3) the connection test and the switch. Only one operation with the service runs at a
// time (its buttons are disabled meanwhile); the fields stay editable and keep what is typed.
//
// The start of activities is typed as dd/mm/aaaa: a blank field sends null, a text that is not a real
// date is refused under the field and nothing is sent, so the stored date is never erased by mistake.

#include "core/widgets/app_scaffold.h"
#include "core/widgets/dialogo.h"
#include "models/arca_model.h"
#include "services/arca_repository.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QFrame>

#include <functional>
#include <optional>

class AccionGuardar;
class CampoTexto;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class VistaAsincrona;

namespace arca {

// The tax agency's web address, named in the certificate instructions.
inline constexpr const char *kSitioArca = "https://www.arca.gob.ar";

// "5/7/2019" -> "2019-07-05" (blanks around it allowed); none for a text that is not a real
// day/month/year date.
std::optional<QString> aIso(const QString &texto);
// "2019-07-01" -> "01/07/2019"; an empty text for a value shorter than ten characters.
QString deIso(const QString &iso);
// The steps of the help panel for an environment ("produccion" or any other: the test one).
QStringList instrucciones(const QString &ambiente);
// The text a connection test leaves on screen.
QString textoPrueba(const ArcaPruebaResultado &r);

// The most a certificate may weigh, file or text: a signed certificate is a few kilobytes.
inline constexpr qsizetype kMaxBytesCertificado = 64 * 1024;
// Why `texto` is not a certificate to upload (a sentence for the person who chose or pasted it);
// none when it is one: at most kMaxBytesCertificado bytes in UTF-8, holding a
// "-----BEGIN CERTIFICATE-----" line and, after it, an "-----END CERTIFICATE-----" one (PEM). Text
// around the block (an alias, a title) is allowed; the service judges the rest.
std::optional<QString> problemaDelCertificado(const QString &texto);
// A chosen file read as a certificate: its text (UTF-8, malformed sequences replaced) or why it is
// not one. A file over the size is refused before it is decoded.
struct CertificadoLeido
{
    QString texto;
    std::optional<QString> problema;
};
CertificadoLeido leerArchivoCertificado(const QByteArray &bytes);

// A step card: its number (a check once done), its title and, while enabled, its content; drawn at
// half opacity while not enabled.
class Paso : public QFrame
{
    Q_OBJECT
public:
    Paso(int numero, const QString &titulo, QWidget *parent = nullptr);

    QVBoxLayout *contenido() const { return contenido_; }
    void setEstado(bool hecho, bool habilitado);
    bool hecho() const { return hecho_; }
    bool habilitado() const { return habilitado_; }

private:
    void pintarCirculo();

    int numero_;
    QLabel *circulo_;
    QWidget *cuerpo_;
    QVBoxLayout *contenido_;
    bool hecho_ = false;
    bool habilitado_ = true;
};

// "Pedido de certificado listo": the request text to copy or save as a file.
class PedidoDialog : public MarcoDialogo
{
    Q_OBJECT
public:
    PedidoDialog(QString csr, QString archivo, QWidget *parent = nullptr);

    QPlainTextEdit *texto() const { return texto_; }
    QPushButton *botonCopiar() const { return copiar_; }
    QPushButton *botonGuardar() const { return guardar_; }

private:
    QString csr_;
    QString archivo_;
    QPlainTextEdit *texto_;
    QPushButton *copiar_;
    QPushButton *guardar_;
};

// "Cargar certificado": a file chosen or a text pasted; the text as it stands when "Cargar" is
// pressed (not trimmed, possibly empty), none when cancelled. Only a certificate gets in: a chosen
// file is read and judged off the window's thread and fills the field only when it is one; a pasted
// text over the size is refused; "Cargar" on a text that is not blank and not a certificate keeps
// the dialog open. Each refusal says why under the field. The field wraps anywhere, so that a
// certificate on one long line lays out at once.
class CertificadoDialog : public MarcoDialogo
{
    Q_OBJECT
public:
    explicit CertificadoDialog(QWidget *parent = nullptr);

    static QCoro::Task<std::optional<QString>> pedir(QWidget *parent);

    QPlainTextEdit *texto() const { return texto_; }
    QPushButton *botonElegir() const { return elegir_; }
    QPushButton *botonCargar() const { return cargar_; }
    // Why the last file, paste or "Cargar" was refused; hidden when nothing was.
    QLabel *error() const { return error_; }
    std::optional<QString> resultado() const { return resultado_; }

private:
    void elegirArchivo();
    void cargar();
    void mostrarError(const QString &texto);

    QPushButton *elegir_;
    QPushButton *cargar_;
    QPlainTextEdit *texto_;
    QLabel *error_;
    std::optional<QString> resultado_;
};

} // namespace arca

class ArcaScreen : public AppScaffold
{
    Q_OBJECT
public:
    explicit ArcaScreen(QWidget *parent = nullptr);
    ~ArcaScreen() override;

    // What a save sends, as typed; none (and the date's message under its field) when the start of
    // activities is not a date.
    std::optional<DatosArca> cuerpoGuardar(std::optional<bool> activo);

    bool ocupado() const { return ocupado_; }
    VistaAsincrona *vista() const { return vista_; }
    arca::Paso *paso(int n) const { return pasos_.value(n - 1); }
    CampoTexto *campoCuit() const { return cuit_; }
    CampoTexto *campoRazonSocial() const { return razonSocial_; }
    CampoTexto *campoPuntoVenta() const { return puntoVenta_; }
    CampoTexto *campoDomicilio() const { return domicilio_; }
    CampoTexto *campoIngresosBrutos() const { return ingresosBrutos_; }
    CampoTexto *campoInicio() const { return inicio_; }
    QLabel *resultadoPrueba() const { return resultadoPrueba_; }
    QCheckBox *interruptor() const { return activo_; }

private:
    void cargar(const std::optional<ArcaConfiguracionModel> &config);
    void dibujar(const std::optional<ArcaConfiguracionModel> &config);
    QWidget *formulario();
    QWidget *certificado();
    QWidget *activar();
    void guardar(std::optional<bool> activo);
    void probar();
    void generarPedido();
    void subirCertificado();
    void refrescar();
    void ponerOcupado(bool ocupado);
    void elegirAmbiente(const QString &ambiente);
    // Runs one request with the busy flag; its result, or none after showing the failure.
    template<typename T>
    QCoro::Task<std::optional<T>> hacer(std::function<QCoro::Task<T>()> accion, QString exito = {});

    VistaAsincrona *vista_;
    QList<arca::Paso *> pasos_;
    std::optional<ArcaConfiguracionModel> config_;
    QString ambiente_ = QStringLiteral("homologacion");
    QString condicionIva_ = QStringLiteral("monotributista");
    qint64 concepto_ = 1;
    bool cargado_ = false;
    bool ocupado_ = false;
    CampoTexto *cuit_;
    CampoTexto *razonSocial_;
    CampoTexto *puntoVenta_;
    CampoTexto *domicilio_;
    CampoTexto *ingresosBrutos_;
    CampoTexto *inicio_;
    QAbstractButton *prueba_;
    QAbstractButton *produccion_;
    QLabel *textoAmbiente_;
    QComboBox *condicion_;
    QComboBox *concepto_combo_;
    QPushButton *guardarDatos_;
    AccionGuardar *accionGuardar_;
    // Step 2.
    QLabel *estadoCertificado_;
    QLabel *tituloInstrucciones_;
    QAbstractButton *abrirInstrucciones_;
    QWidget *pasosInstrucciones_;
    QPushButton *generar_;
    QPushButton *cargarCertificado_;
    // Step 3.
    QPushButton *probar_;
    QLabel *resultadoPrueba_;
    QCheckBox *activo_;
    QLabel *subtituloActivo_;
};
