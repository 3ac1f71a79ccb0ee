#pragma once
// "Anular compra" / "Anular remito": the reason of a void, in a field labelled "Motivo" with the
// focus. pedir() gives the reason trimmed (possibly empty) when "Anular" was pressed, none when the
// dialog was cancelled or dismissed; a blank reason is the caller's to refuse.
//
// The void of a record's page, written once: accionDeAnular() is the page's void action (its busy flag,
// "No se pudo anular: " and the service's message on a refusal; with no reply, the record read
// again and a note that it may have been voided), anular() asks the reason and sends it.

#include "core/widgets/accion_guardar.h"
#include "core/widgets/campo_dialog.h"

#include <QCoro/QCoroTask>

#include <optional>

class AnulacionDialog : public CampoDialog
{
    Q_OBJECT
public:
    AnulacionDialog(const QString &titulo, QWidget *parent = nullptr);

    static QCoro::Task<std::optional<QString>> pedir(QWidget *parent, const QString &titulo);

    // The void action of `pagina`; `releer` reads the record (and its list) again.
    static AccionGuardar *accionDeAnular(QWidget *pagina, AccionGuardar::Ocupado ocupado,
                                         QList<QWidget *> controles, std::function<void()> releer);
    // Asks the reason under `titulo`; a cancel or a blank reason sends nothing, else `enviar(motivo)`
    // runs on `accion`.
    static void anular(AccionGuardar *accion, const QString &titulo, std::function<QCoro::Task<>(QString)> enviar);
};
