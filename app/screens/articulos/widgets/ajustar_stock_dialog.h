#pragma once
// One manual stock movement: entry or exit, how many units and why. It sends nothing: it gives the
// signed quantity and the trimmed reason. A quantity that is not a whole number above 0, or a blank
// reason, keeps the dialog open without a message, the field at fault focused.

#include <QDialog>

#include <QCoro/QCoroTask>

#include <optional>

class QButtonGroup;
class QLineEdit;
class QPushButton;

struct AjusteStock
{
    qint64 cantidad = 0; // never 0: positive in, negative out
    QString nota;
};

class AjustarStockDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AjustarStockDialog(QWidget *parent = nullptr);

    // Shown window-modal over `parent`'s window; the movement, or none when cancelled.
    static QCoro::Task<std::optional<AjusteStock>> pedir(QWidget *parent);

    QPushButton *entrada() const { return entrada_; }
    QPushButton *salida() const { return salida_; }
    QLineEdit *cantidad() const { return cantidad_; }
    QLineEdit *motivo() const { return motivo_; }
    QPushButton *confirmar() const { return confirmar_; }
    std::optional<AjusteStock> resultado() const { return resultado_; }

private:
    void confirmarAjuste();

    QPushButton *entrada_;
    QPushButton *salida_;
    QLineEdit *cantidad_;
    QLineEdit *motivo_;
    QPushButton *confirmar_;
    std::optional<AjusteStock> resultado_;
};
