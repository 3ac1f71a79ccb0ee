#pragma once
// Answering the question a page asks before a delete, as a person does.

#include <QString>

class QWidget;

namespace testkit {

// Waits for the question a page asks (a shown dialog of `widget`'s window: the one before a delete,
// with the answers "si" and "no", or any other, "dialogoPregunta", with "confirmar" and "cancelar")
// and answers it; gives the question's title, empty when none came.
QString responderPregunta(QWidget *widget, bool si = true);

} // namespace testkit
