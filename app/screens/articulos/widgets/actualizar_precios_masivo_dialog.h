#pragma once
// One price change for many articles: which price, by a percentage or by whole pesos, by how much,
// and optionally for one brand and/or one category. It sends nothing: it gives the change for the
// list screen to post. A percentage is a whole number; an amount is read as every typed amount is
// (leerMontoTecleado: "1.500" is fifteen hundred pesos) after an optional sign, in whole pesos. A
// value that does not read, is 0, would take prices to $0 or less (a percentage of -100 or below),
// raises them more than kMaximoPorcentaje % or does not fit in cents keeps the dialog open with the
// reason under the value field, the field focused. A value that reads is asked about first, saying
// what will change and over which articles ("todo el catálogo" without brand nor category); only a
// yes closes the dialog with the change.

#include <QDialog>

#include <QCoro/QCoroTask>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

struct CambioPrecios
{
    QString campo; // "precio_venta" or "precio_costo"
    std::optional<QString> marca;
    std::optional<QString> rubro;
    QString tipo; // "porcentaje" or "monto"
    qint64 valor = 0; // the signed percentage, or the signed amount in cents
};

class ActualizarPreciosMasivoDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ActualizarPreciosMasivoDialog(QWidget *parent = nullptr);

    static QCoro::Task<std::optional<CambioPrecios>> pedir(QWidget *parent);

    QLineEdit *marca() const { return marca_; }
    QLineEdit *rubro() const { return rubro_; }
    QComboBox *campo() const { return campo_; }
    QComboBox *tipo() const { return tipo_; }
    QLineEdit *valor() const { return valor_; }
    QPushButton *aplicar() const { return aplicar_; }
    std::optional<CambioPrecios> resultado() const { return resultado_; }

    // The most a percentage may raise prices by.
    static constexpr qint64 kMaximoPorcentaje = 1000;

    // The change the typed value gives, or none when it is refused.
    static std::optional<qint64> valorDe(const QString &texto, const QString &tipo);
    // Why the typed value is refused; none when it is not.
    static std::optional<QString> motivoDe(const QString &texto, const QString &tipo);
    // The question asked before the change: "Vas a subir un 10 % el precio de venta de todo el
    // catálogo."
    static QString textoPregunta(const CambioPrecios &cambio);
    QLabel *error() const { return error_; }

private:
    void aplicarPrecios();

    QLineEdit *marca_;
    QLineEdit *rubro_;
    QComboBox *campo_;
    QComboBox *tipo_;
    QLineEdit *valor_;
    QLabel *error_;
    QPushButton *aplicar_;
    std::optional<CambioPrecios> resultado_;
    bool preguntando_ = false;
};
