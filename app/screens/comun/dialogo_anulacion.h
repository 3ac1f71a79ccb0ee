#pragma once
// "Anular compra" / "Anular remito": the reason of a void, in a field labelled "Motivo" with the
// focus. pedir() gives the reason trimmed (possibly empty) when "Anular" was pressed, none when the
// dialog was cancelled or dismissed; a blank reason is the caller's to refuse.

#include "core/widgets/dialogo_campo.h"

#include <QCoro/QCoroTask>

#include <optional>

class DialogoAnulacion : public DialogoCampo
{
    Q_OBJECT
public:
    DialogoAnulacion(const QString &titulo, QWidget *parent = nullptr);

    static QCoro::Task<std::optional<QString>> pedir(QWidget *parent, const QString &titulo);
};
