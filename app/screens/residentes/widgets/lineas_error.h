#pragma once
// The error lines of the residence forms: one red line under each field that has one, and a general
// line for a refusal whose messages none of those lines shows.

#include "core/network/validation_errors.h"
#include "core/widgets/campos.h" // lineaRoja

#include <QHash>
#include <QString>

#include <optional>

class QLabel;

// Puts each field's message (none: hidden) on its line, and the general message on `general` when
// no line got one, so that a refusal never goes unexplained. No errors: every line hidden.
void mostrarLineasError(const std::optional<ValidationErrors> &errores, const QHash<QString, QLabel *> &lineas,
                        QLabel *general);
