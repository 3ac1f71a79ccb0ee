#pragma once
// The small pieces every residence form shares: a labelled text field, an optional date field with a
// picker and a read-only label-and-value line. Styling comes from the theme through object names:
// "campoEtiqueta", "campoAyuda", "campoSufijo", "campoFechaCaja", "campoFechaValor",
// "campoFechaIcono", "campoFechaQuitar", "datoEtiqueta", "datoValor".

#include <QDate>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

// The kind of text a field takes; on the desktop it is a hint to input methods, and a multi-line
// kind makes Enter start a new line.
enum class Teclado { Texto, Numero, Telefono, Email, Multilinea };

struct OpcionesCampoTexto
{
    QString ayuda; // shown under the field
    int lineas = 1; // at least this many lines; grows to lineas + 4
    std::optional<Teclado> teclado; // multi-line for two or more lines, plain text otherwise
    QString sufijo; // shown at the end of the field, such as a unit
};

// A labelled text field with an optional help text under it, a suffix at its end and an error line
// under it (red, hidden while there is no message; the field's next edit clears it). The editor's
// accessible name is the label.
class CampoTexto : public QWidget
{
    Q_OBJECT
public:
    using Opciones = OpcionesCampoTexto;

    explicit CampoTexto(const QString &etiqueta, Opciones opciones = {}, QWidget *parent = nullptr);
    CampoTexto(const QString &etiqueta, QWidget *parent) : CampoTexto(etiqueta, Opciones {}, parent) { }

    QString text() const;
    void setText(const QString &texto);

    Teclado teclado() const { return teclado_; }
    int lineasMinimas() const { return minimas_; }
    int lineasMaximas() const { return maximas_; }
    // The number of lines the field is tall enough for now.
    int lineasVisibles() const { return visibles_; }
    // The editing widget: a QLineEdit for one line, a QPlainTextEdit for more.
    QWidget *editor() const;

    // The message under the field; none (or an empty text) hides it.
    void setErrorText(const std::optional<QString> &error);
    std::optional<QString> errorText() const;

Q_SIGNALS:
    void textChanged(const QString &texto);

private:
    void ajustarAltura();

    Teclado teclado_;
    int minimas_;
    int maximas_;
    int visibles_;
    QLineEdit *linea_ = nullptr;
    QPlainTextEdit *area_ = nullptr;
    QLabel *error_ = nullptr;
};

// An optional date. The field keeps no value of its own: a picked day or "Quitar fecha" goes to the
// change callback, and the form shows the value it keeps with setValor.
class CampoFecha : public QWidget
{
    Q_OBJECT
public:
    using AlCambiar = std::function<void(std::optional<QDate>)>;

    CampoFecha(const QString &etiqueta, std::optional<QDate> valor, AlCambiar alCambiar,
               std::optional<QDate> primerDia = {}, std::optional<QDate> ultimoDia = {},
               QWidget *parent = nullptr);

    std::optional<QDate> valor() const { return valor_; }
    void setValor(std::optional<QDate> valor);
    // The value as shown ("05/03/2024"), empty without a value.
    QString textoMostrado() const;

    // The days the picker offers: the given bounds, else 1 January 1990 to 1 January of the current
    // year plus 5.
    QDate primerDiaElegible() const;
    QDate ultimoDiaElegible() const;

    // Opens the picker; a picked day goes to the change callback, a cancel changes nothing.
    void abrirSelector();

    // A window-modal date picker over `parent`'s window; gives the picked day, none when cancelled.
    static QCoro::Task<std::optional<QDate>> elegirFecha(QWidget *parent, QDate inicial, QDate primero,
                                                         QDate ultimo);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void mostrar();

    std::optional<QDate> valor_;
    AlCambiar alCambiar_;
    std::optional<QDate> primerDia_;
    std::optional<QDate> ultimoDia_;
    bool eligiendo_ = false;
    QLabel *valorTexto_;
    QLabel *icono_;
    QToolButton *quitar_;
};

// A label in small grey type above its value; nothing at all when the value is none or blanks.
class Dato : public QWidget
{
    Q_OBJECT
public:
    Dato(const QString &etiqueta, const std::optional<QString> &valor, QWidget *parent = nullptr);

    void setValor(const std::optional<QString> &valor);

private:
    QLabel *valor_;
};

class QHBoxLayout;

// A control under its label ("campoEtiqueta"), with a help line under it ("campoAyuda") when given.
// The label is the control's buddy and its accessible name (on the part that takes the keys).
QWidget *conEtiqueta(const QString &etiqueta, QWidget *control, const QString &ayuda = {});
// Two controls side by side, 12 apart, sharing the width estiraA : estiraB.
QHBoxLayout *filaDeDos(QWidget *a, QWidget *b, int estiraA = 1, int estiraB = 1);
// A form's error line: hidden, red, plain text that wraps, named `nombre`.
QLabel *lineaRoja(const QString &nombre);
