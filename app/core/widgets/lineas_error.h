#pragma once
// Error lines of a form that keeps its messages in lines of its own (a red line under a field, a
// general line at the top): what AccionGuardar shows for a field or as the general message goes on
// the line, which hides while there is none.
//
//     guardar_->campo(QStringLiteral("cama_id"), enLinea(lineaCama), camaCombo_)
//             .general(enLinea(general_));

#include "core/widgets/campos.h" // lineaRoja

#include <QString>

#include <functional>
#include <optional>

class QLabel;

std::function<void(const std::optional<QString> &)> enLinea(QLabel *linea);
