#pragma once
// The labelled one-line field of the sale and cash dialogs: the label above an outlined editor with
// an optional prefix ("$ "), and under it the reason a value was refused, in red, while there is one.
// The typed text is never touched by a refusal.

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;

class CampoConError : public QWidget
{
    Q_OBJECT
public:
    explicit CampoConError(const QString &etiqueta, const QString &prefijo = QString(), QWidget *parent = nullptr);

    QLineEdit *editor() const { return editor_; }
    QString text() const;
    void setText(const QString &texto);
    // None clears it.
    void setError(const std::optional<QString> &error);
    std::optional<QString> error() const;
    // The typed amount in cents when it reads and is above zero (zero too with `cero`), and the error
    // cleared; else none, with the reason under the field: `siNoAlcanza` for a negative amount or a
    // refused zero, how to write an amount when it does not read.
    std::optional<qint64> leerMonto(bool cero, const QString &siNoAlcanza);

private:
    QLineEdit *editor_;
    QLabel *error_;
};
