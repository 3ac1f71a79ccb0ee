#pragma once
// How many units of a medicine arrived: the dialog "Reponer <medicine>" with one field and
// "Cancelar" / "Sumar". Only "Sumar" confirms (the return key does not); a text that is not a number
// above 0 keeps the dialog open and says so, so nothing is sent for it.

#include "core/widgets/dialogo.h"

#include <QDialog>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class CampoTexto;
class QLabel;
class QPushButton;

class UnidadesDialog : public MarcoDialogo
{
    Q_OBJECT
public:
    explicit UnidadesDialog(const QString &medicamento, QWidget *parent = nullptr);

    CampoTexto *campo() const { return campo_; }
    QPushButton *sumar() const { return sumar_; }
    QPushButton *cancelar() const { return cancelar_; }
    QLabel *error() const { return error_; }
    // The units confirmed with "Sumar"; none until then.
    std::optional<double> unidades() const { return unidades_; }

private:
    void confirmar();

    CampoTexto *campo_;
    QLabel *error_;
    QPushButton *cancelar_;
    QPushButton *sumar_;
    std::optional<double> unidades_;
};

// Shows the dialog window-modal over `parent`'s window; gives the units (above 0), or none when the
// user cancelled or closed it.
QCoro::Task<std::optional<double>> pedirUnidades(QWidget *parent, QString medicamento);

// A quantity as text: whole values without decimals ("30"), others with one decimal ("12.5").
QString textoCantidad(double valor);
