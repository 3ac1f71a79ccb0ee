#pragma once
// Answering the question a page asks before a delete, as a person does.

#include <QString>

class QWidget;

namespace testkit {

// Waits for the question before a delete (a shown dialog of `widget`'s window with the answers "si"
// and "no") and answers it; gives the question's title, empty when none came.
QString responderPregunta(QWidget *widget, bool si = true);

} // namespace testkit
