#pragma once
// Small dialogs of the clinical tabs: one text field with "Cancelar" and an action (the detail of
// a care act, the description of uploaded studies), and a question with two answers (deleting a
// study). Both are window-modal over the page and awaited; dismissing one counts as its first
// answer.

#include "core/widgets/dialogo.h"

#include <QDialog>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class CampoTexto;

class TextoDialog : public MarcoDialogo
{
    Q_OBJECT
public:
    // `ayuda` is the field's hint (none when empty).
    TextoDialog(const QString &titulo, const QString &etiqueta, const QString &ayuda, const QString &accion,
                QWidget *parent = nullptr);

    CampoTexto *campo() const { return campo_; }

    // The field's text as typed when the action was chosen; none otherwise.
    static QCoro::Task<std::optional<QString>> pedir(QWidget *parent, QString titulo, QString etiqueta, QString ayuda,
                                                     QString accion);

private:
    CampoTexto *campo_;
};

class ConfirmarDialog : public MarcoDialogo
{
    Q_OBJECT
public:
    ConfirmarDialog(const QString &titulo, const QString &texto, const QString &no, const QString &si,
                    QWidget *parent = nullptr);

    // True only when `si` was chosen.
    static QCoro::Task<bool> pedir(QWidget *parent, QString titulo, QString texto, QString no, QString si);
};

// Shows the hint `ayuda` inside the empty field.
void ponerAyuda(CampoTexto *campo, const QString &ayuda);
