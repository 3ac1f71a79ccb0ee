#pragma once
// "Registrar pago": a payment against a current account's balance. It only collects and checks the
// payment (amount above zero and not above the balance owed, method, optional note); the caller
// sends it. A refused amount stays typed and the reason shows under it until the next attempt.

#include <QDialog>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class CampoConError;
class FormaPagoSelector;

struct PagoCtaCte
{
    QString formaPago;
    qint64 monto = 0;
    std::optional<QString> nota;
};

class PagoCtaCteDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PagoCtaCteDialog(qint64 saldo, QWidget *parent = nullptr);

    static QCoro::Task<std::optional<PagoCtaCte>> pedir(QWidget *parent, qint64 saldo);

    CampoConError *campoMonto() const { return monto_; }
    CampoConError *campoNota() const { return nota_; }
    FormaPagoSelector *selector() const { return selector_; }
    std::optional<PagoCtaCte> resultado() const { return resultado_; }

private:
    void confirmar();

    qint64 saldo_;
    QString formaPago_ = QStringLiteral("efectivo");
    CampoConError *monto_;
    FormaPagoSelector *selector_;
    CampoConError *nota_;
    std::optional<PagoCtaCte> resultado_;
};
