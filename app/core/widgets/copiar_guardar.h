#pragma once
// The actions row of a dialog that hands a text over (a list to keep, a request to upload
// elsewhere): "copy", "save as a file" and "Listo" (the primary action).
//  - Copying puts the text on the clipboard and says so.
//  - Saving asks where (the platform's save dialog) and writes the text as UTF-8; once saved it says
//    where when the dialog asks for it. A failed save says why, and where the dialog asks for it the
//    text goes to the clipboard instead and the message says that too.
// The text is made each time it is asked for, by a task: one that can be long (a list of thousands
// of entries) is made off the window's thread.
//
//     const auto [copiar, guardar] = accionesCopiarGuardar(
//             this,
//             {.copiar = {QStringLiteral("Copiar lista"), "listaCopiar"},
//              .guardar = {QStringLiteral("Guardar lista"), "listaGuardar"},
//              .nombreListo = "listaListo",
//              .copiado = QStringLiteral("Lista copiada"),
//              .tituloArchivo = QStringLiteral("Guardar lista"),
//              .archivo = QStringLiteral("lista.txt"),
//              .falloGuardar = QStringLiteral("No se pudo guardar: ")},
//             [lista]() { return enSegundoPlano([lista]() { return lista.join(QLatin1Char('\n')); }); });

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <utility>

class MarcoDialogo;
class QPushButton;

struct OpcionesCopiarGuardar
{
    struct Boton
    {
        QString texto;
        const char *nombre = nullptr; // object name, for tests
    };
    Boton copiar;
    Boton guardar;
    const char *nombreListo = nullptr;
    // The transient message once the text is on the clipboard.
    QString copiado;
    // The save dialog's title, the file name it suggests and the extensions it offers.
    QString tituloArchivo;
    QString archivo;
    QStringList extensiones;
    // Once saved: this and the path as a transient message; nothing when empty.
    QString guardadoEn;
    // A failed save: this and the failure's text.
    QString falloGuardar;
    // When given, a failed save puts the text on the clipboard and its message ends with this.
    std::optional<QString> copiadoAlFallar;
};

// Puts the row under `dialogo`'s body; gives its copy and save buttons. `texto` makes the text.
std::pair<QPushButton *, QPushButton *> accionesCopiarGuardar(MarcoDialogo *dialogo, OpcionesCopiarGuardar opciones,
                                                              std::function<QCoro::Task<QString>()> texto);
