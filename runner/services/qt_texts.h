#pragma once
// Qt's own texts (the buttons of its dialogs, the file dialog's columns and types) in the
// application's Spanish: Qt's Spanish translations loaded with the es-AR locale, and over them the
// few texts those leave in English or word as in Spain. Dates in Qt's file dialog follow es-AR too.

class QCoreApplication;
class QFileDialog;

namespace nativeservices {

// Sets es-AR as the default locale and installs the translators on `app`; false when Qt's Spanish
// translations could not be found (the overrides are installed all the same).
bool installQtTexts(QCoreApplication &app);

// Shows the file dialog's modification dates in the default locale (Qt's file model uses the
// system's, "16 Dec" under a C locale). Only for Qt's own (non-native) dialog.
void localizeFileDialog(QFileDialog *dialog);

} // namespace nativeservices
