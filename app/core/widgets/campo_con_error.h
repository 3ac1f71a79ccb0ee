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

private:
    QLineEdit *editor_;
    QLabel *error_;
};
