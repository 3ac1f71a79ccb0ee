#pragma once
// "Pago en efectivo": the amount the customer hands over and the change. The amount is read as every
// typed amount is (leerMontoTecleado: "10.000" is ten thousand pesos, "10.5" ten and a half); the
// field keeps only digits and points, then at most one "," and two decimals, and a text that does
// not read says how to write it, in the place of the change. "Confirmar" (and Enter) closes with true
// only while the amount covers the total. The dialog keeps its size while it is typed in. Nothing is
// returned or stored but the confirmation.

#include <QDialog>

#include <QCoro/QCoroTask>

#include <optional>

class CampoConError;
class QLabel;
class QPushButton;
class PilaPaginas;
class QWidget;

class EfectivoPagoDialog : public QDialog
{
    Q_OBJECT
public:
    explicit EfectivoPagoDialog(qint64 totalCentavos, QWidget *parent = nullptr);

    // True when confirmed; none when cancelled or dismissed.
    static QCoro::Task<std::optional<bool>> pedir(QWidget *parent, qint64 totalCentavos);

    // The tendered amount, none while the text does not read as a number.
    std::optional<qint64> entregadoCentavos() const { return entregado_; }
    std::optional<qint64> vueltoCentavos() const;
    bool puedeConfirmar() const;

    CampoConError *campoMonto() const { return monto_; }
    QLabel *vuelto() const { return vuelto_; }
    QLabel *aviso() const { return aviso_; }
    QPushButton *confirmar() const { return confirmar_; }
    std::optional<bool> resultado() const { return true; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void alCambiar(const QString &texto);
    void confirmarSiAlcanza();

    qint64 total_;
    std::optional<qint64> entregado_;
    CampoConError *monto_;
    PilaPaginas *lugarVuelto_;
    QWidget *filaVuelto_;
    QLabel *vuelto_;
    QLabel *aviso_;
    QPushButton *confirmar_;
};
